/*
 * Turns raw message bytes into a command body, a database name and document sequences, and writes
 * replies back as bytes. A reader first passes the header to MessageLength, then the whole message
 * to Parse, which picks the parser by opCode. The parsers move a position forward through helpers
 * that check each length against an end bound before reading. Document bytes are not copied, so
 * the buffer must stay unchanged while the message is in use.
 */
#include "WireMessage.h"

#include "Crc32c.h"

#include <cstring>

namespace stilbrook::mongoserver {

namespace {

constexpr uint32_t kChecksumPresent = 1u << 0;
constexpr uint32_t kMoreToCome = 1u << 1;

// Goes through memcpy because fields in the buffer need not be aligned for an int32_t.
int32_t ReadInt32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;  // the wire is little-endian, as is every machine we build for
}

void PutInt32(std::string& out, int32_t v) {
    out.append(reinterpret_cast<const char*>(&v), 4);
}

void PutInt64(std::string& out, int64_t v) {
    out.append(reinterpret_cast<const char*>(&v), 8);
}

/// One BSON document starting at pos, bounded by end; advances pos.
std::string_view ReadDocument(const uint8_t* data, size_t& pos, size_t end) {
    // Five bytes is the smallest BSON document: a 4-byte length and the closing zero. Callers keep
    // pos at or below end, so the unsigned subtraction cannot wrap.
    if (end - pos < 5) throw ProtocolError("truncated document");
    int32_t length = ReadInt32(data + pos);
    // The order matters: the first test rejects negative lengths before the cast, and the second
    // keeps the read of the last byte inside the buffer.
    if (length < 5 || static_cast<size_t>(length) > end - pos || data[pos + length - 1] != 0) {
        throw ProtocolError("invalid document length");
    }
    std::string_view doc(reinterpret_cast<const char*>(data + pos), static_cast<size_t>(length));
    pos += static_cast<size_t>(length);
    return doc;
}

// Returns the string without its zero byte but moves pos past it.
std::string_view ReadCString(const uint8_t* data, size_t& pos, size_t end) {
    const void* zero = std::memchr(data + pos, 0, end - pos);
    if (!zero) throw ProtocolError("unterminated string");
    size_t length = static_cast<const uint8_t*>(zero) - (data + pos);
    std::string_view s(reinterpret_cast<const char*>(data + pos), length);
    pos += length + 1;
    return s;
}

void PutHeader(std::string& out, size_t length, int32_t requestId, int32_t responseTo, int32_t opCode) {
    PutInt32(out, static_cast<int32_t>(length));
    PutInt32(out, requestId);
    PutInt32(out, responseTo);
    PutInt32(out, opCode);
}

}  // namespace

int32_t WireMessage::MessageLength(const uint8_t* header) {
    int32_t length = ReadInt32(header);
    // The minimum is 20 bytes, the header plus the 4-byte flags that both message kinds start
    // with. The parsers read or skip those flags without a check of their own.
    if (length < static_cast<int32_t>(kHeaderSize) + 4 || length > kMaxMessageSize) {
        throw ProtocolError("message length out of range: " + std::to_string(length));
    }
    return length;
}

// Expects a length already accepted by MessageLength. The length at offset 0 and responseTo at
// offset 8 are not read here.
WireMessage WireMessage::Parse(const uint8_t* data, size_t length) {
    WireMessage m;
    m.requestId = ReadInt32(data + 4);
    m.opCode = ReadInt32(data + 12);
    if (m.opCode == kOpMsg) {
        m.ParseMsg(data, length);
    } else if (m.opCode == kOpQuery) {
        m.ParseQuery(data, length);
    } else {
        throw ProtocolError("unsupported opCode " + std::to_string(m.opCode));
    }
    return m;
}

void WireMessage::ParseMsg(const uint8_t* data, size_t length) {
    auto flags = static_cast<uint32_t>(ReadInt32(data + kHeaderSize));
    // Bits 0-15 must be understood; the rest (exhaustAllowed among them) may
    // be ignored, so replies are never streamed.
    if ((flags & 0xFFFFu) & ~(kChecksumPresent | kMoreToCome)) throw ProtocolError("unknown required OP_MSG flag");
    // Sections end here; with a checksum, end moves back 4 bytes so that the loop does not take
    // the checksum for a section.
    size_t end = length;
    if (flags & kChecksumPresent) {
        if (length < kHeaderSize + 4 + 4) throw ProtocolError("missing checksum");
        end -= 4;
        auto expected = static_cast<uint32_t>(ReadInt32(data + end));
        // The checksum covers everything before it, the header included.
        if (Crc32c::Compute(data, end) != expected) throw ProtocolError("OP_MSG checksum mismatch");
    }
    moreToCome = (flags & kMoreToCome) != 0;
    size_t pos = kHeaderSize + 4;
    bool sawBody = false;
    while (pos < end) {
        uint8_t kind = data[pos++];
        if (kind == 0) {
            if (sawBody) throw ProtocolError("more than one body section");
            body = ReadDocument(data, pos, end);
            sawBody = true;
        } else if (kind == 1) {
            if (end - pos < 4) throw ProtocolError("truncated document sequence");
            int32_t size = ReadInt32(data + pos);
            // The size counts its own 4 bytes, so 5 is the least: size plus the zero byte of an
            // empty identifier. A sequence named "documents" with one 5-byte document has size 4 +
            // 10 + 5 = 19.
            if (size < 5 || static_cast<size_t>(size) > end - pos) throw ProtocolError("bad sequence size");
            size_t seqEnd = pos + static_cast<size_t>(size);
            pos += 4;
            CommandRequest::Sequence seq;
            seq.identifier = ReadCString(data, pos, seqEnd);
            while (pos < seqEnd) seq.documents.push_back(ReadDocument(data, pos, seqEnd));
            sequences.push_back(std::move(seq));
        } else {
            throw ProtocolError("unknown OP_MSG section kind " + std::to_string(kind));
        }
    }
    if (!sawBody) throw ProtocolError("OP_MSG without a body section");
    bson_t view;
    bson_iter_t it;
    // A missing or non-string $db is not an error at this point; database just stays empty.
    if (bson_init_static(&view, reinterpret_cast<const uint8_t*>(body.data()), body.size()) &&
        bson_iter_init_find(&it, &view, "$db") && BSON_ITER_HOLDS_UTF8(&it)) {
        database = bson_iter_utf8(&it, nullptr);
    }
}

void WireMessage::ParseQuery(const uint8_t* data, size_t length) {
    size_t pos = kHeaderSize + 4;  // past flags
    std::string_view ns = ReadCString(data, pos, length);
    if (length - pos < 8) throw ProtocolError("truncated OP_QUERY");
    pos += 8;  // numberToSkip, numberToReturn
    body = ReadDocument(data, pos, length);
    // Splits at the first dot: "admin.$cmd" gives database "admin" and the rest "$cmd". The npos
    // test below must come first, since npos + 1 wraps to 0.
    auto dot = ns.find('.');
    database = ns.substr(0, dot);
    if (dot == std::string_view::npos || ns.substr(dot + 1) != "$cmd") {
        throw ProtocolError("OP_QUERY is only accepted for commands, not on " + std::string(ns));
    }
    // Drivers may wrap the command as {$query: {...}, $readPreference: ...}.
    bson_t view;
    bson_iter_t it;
    if (bson_init_static(&view, reinterpret_cast<const uint8_t*>(body.data()), body.size()) &&
        bson_iter_init_find(&it, &view, "$query") && BSON_ITER_HOLDS_DOCUMENT(&it)) {
        const bson_value_t* v = bson_iter_value(&it);
        // The inner document lies within the same buffer, so the narrowed view lives as long as
        // the old one. Fields beside $query are dropped.
        body = std::string_view(reinterpret_cast<const char*>(v->value.v_doc.data), v->value.v_doc.data_len);
    }
}

void WireMessage::AppendMsg(std::string& out, int32_t requestId, int32_t responseTo, const bson_t* doc) {
    // The header comes first and needs the total: 16 for itself, 4 for flags, 1 for the section
    // kind, then the document. An empty 5-byte document makes 26.
    size_t length = kHeaderSize + 4 + 1 + doc->len;
    PutHeader(out, length, requestId, responseTo, kOpMsg);
    PutInt32(out, 0);
    out.push_back('\0');
    out.append(reinterpret_cast<const char*>(bson_get_data(doc)), doc->len);
}

void WireMessage::AppendReply(std::string& out, int32_t requestId, int32_t responseTo, const bson_t* doc) {
    // The fixed part is 16 + 4 + 8 + 4 + 4 = 36 bytes and must match the fields appended below.
    size_t length = kHeaderSize + 4 + 8 + 4 + 4 + doc->len;
    PutHeader(out, length, requestId, responseTo, kOpReply);
    PutInt32(out, 8);  // responseFlags: AwaitCapable, as servers have always set it
    PutInt64(out, 0);  // cursorID
    PutInt32(out, 0);  // startingFrom
    PutInt32(out, 1);  // numberReturned
    out.append(reinterpret_cast<const char*>(bson_get_data(doc)), doc->len);
}

}  // namespace stilbrook::mongoserver
