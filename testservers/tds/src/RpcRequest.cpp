/*
 * Decodes an RPC payload from front to back into a request. Reader holds the single position that
 * the value readers advance, so each of them must consume exactly the bytes of its type, or every
 * later parameter is misread. ReadValue picks a reader by the type byte, and the results are
 * reduced to null, integer, real, text or blob, with decimals, money, dates and GUIDs carried as
 * text. Parse also maps known procedure names to numbers, so later dispatch need not care how the
 * call was made.
 */
#include "RpcRequest.h"

#include <cstdio>
#include <cstring>

#include "ExactNumber.h"
#include "SqlError.h"
#include "SqlToken.h"
#include "TemporalValue.h"
#include "TextEncoding.h"

namespace stilbrook::tds {

namespace {

constexpr uint64_t kPlpNull = ~0ULL;

// Sequential little-endian reads over the payload; running past the end is an error.
class Reader {
public:
    explicit Reader(std::string_view p) : p_(p) {}

    uint8_t U8() { return static_cast<uint8_t>(Take(1)[0]); }
    uint16_t U16() { return Fixed<uint16_t>(); }
    uint32_t U32() { return Fixed<uint32_t>(); }
    uint64_t U64() { return Fixed<uint64_t>(); }
    std::string_view Take(size_t n) {
        // The check comes before the position moves, and all other reads go through Take, so no
        // read passes the end of the payload. The view it returns is valid only as long as the
        // payload is.
        if (pos_ + n > p_.size()) throw SqlError(50000, "RPC request ends early.");
        std::string_view out = p_.substr(pos_, n);
        pos_ += n;
        return out;
    }
    bool AtEnd() const { return pos_ >= p_.size(); }
    void Skip(size_t n) { Take(n); }

private:
    template <typename T>
    T Fixed() {
        T v;
        // Copying avoids unaligned access. The bytes are taken as they are, which gives
        // little-endian values on a little-endian host.
        std::memcpy(&v, Take(sizeof(T)).data(), sizeof(T));
        return v;
    }
    std::string_view p_;
    size_t pos_ = 0;
};

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // Code points 0x80 to 0xFF need two UTF-8 bytes: 0xE9 becomes 0xC3 0xA9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

RpcValue Text(std::string s) { return {RpcValue::Kind::Text, 0, 0, std::move(s)}; }

// PLP: total length, then chunks until a zero-length one.
std::optional<std::string> ReadPlp(Reader& r) {
    uint64_t total = r.U64();
    // The total serves only to recognise null. The chunk lengths decide how much is read, so a
    // sender need not state the total correctly.
    if (total == kPlpNull) return std::nullopt;
    std::string data;
    for (uint32_t chunk = r.U32(); chunk != 0; chunk = r.U32()) data.append(r.Take(chunk));
    return data;
}

std::string DecimalText(std::string_view raw, int scale) {
    // The first byte is the sign, 1 for positive, and the rest is a little-endian magnitude.
    // Callers must not pass an empty view.
    bool positive = raw[0] == 1;
    UInt128 m = 0;
    // The loop runs from the last byte down and stops before the sign byte: 01 39 30 gives 0x3039,
    // or 12345.
    for (size_t i = raw.size(); i-- > 1;) m = (m << 8) | static_cast<unsigned char>(raw[i]);
    std::string digits;
    // The do loop yields "0" for zero. Padding then leaves at least one digit before the point:
    // with scale 2, 12345 becomes "123.45" and 5 becomes "0.05".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    } while (m != 0);
    while (static_cast<int>(digits.size()) <= scale) digits.insert(digits.begin(), '0');
    if (scale > 0) digits.insert(digits.end() - scale, '.');
    return (positive ? "" : "-") + digits;
}

RpcValue ReadInteger(std::string_view raw) {
    int64_t v = 0;
    // One byte is unsigned, as tinyint runs from 0 to 255. The wider sizes are signed, so FF FF is
    // -1.
    if (raw.size() == 1) v = static_cast<unsigned char>(raw[0]);
    else if (raw.size() == 2) v = static_cast<int16_t>(static_cast<unsigned char>(raw[0]) | (static_cast<unsigned char>(raw[1]) << 8));
    else if (raw.size() == 4) { int32_t x; std::memcpy(&x, raw.data(), 4); v = x; }
    else if (raw.size() == 8) std::memcpy(&v, raw.data(), 8);
    return {RpcValue::Kind::Integer, v, 0, {}};
}

RpcValue ReadReal(std::string_view raw) {
    double d = 0;
    if (raw.size() == 4) { float f; std::memcpy(&f, raw.data(), 4); d = f; }
    else if (raw.size() == 8) std::memcpy(&d, raw.data(), 8);
    return {RpcValue::Kind::Real, 0, d, {}};
}

// Variable-length string and binary types: a USHORT length, or PLP for (max).
RpcValue ReadCharacters(Reader& r, uint8_t type) {
    uint16_t max = r.U16();
    bool hasCollation = type == 0xE7 || type == 0xEF || type == 0xA7 || type == 0xAF;
    // Character types carry five collation bytes here and binary types do not. Leaving them unread
    // would shift the length that follows.
    if (hasCollation) r.Skip(5);
    std::optional<std::string> data;
    if (max == 0xFFFF) {
        data = ReadPlp(r);
    } else {
        uint16_t len = r.U16();
        // 0xFFFF means null, while a length of 0 gives an empty string.
        if (len != 0xFFFF) data = std::string(r.Take(len));
    }
    if (!data) return {};
    if (type == 0xE7 || type == 0xEF) return Text(TextEncoding::Utf16ToUtf8(*data));
    if (type == 0xA7 || type == 0xAF) return Text(Latin1ToUtf8(*data));
    return {RpcValue::Kind::Blob, 0, 0, std::move(*data)};
}

// ntext, text, image: a four-byte maximum (and a collation for text), then
// a four-byte length and the data.
RpcValue ReadLegacyLob(Reader& r, uint8_t type) {
    r.U32();
    // Of the three types only image (0x22) has no collation.
    if (type != 0x22) r.Skip(5);
    uint32_t len = r.U32();
    if (len == 0xFFFFFFFF) return {};
    std::string_view data = r.Take(len);
    if (type == 0x63) return Text(TextEncoding::Utf16ToUtf8(data));
    if (type == 0x23) return Text(Latin1ToUtf8(data));
    return {RpcValue::Kind::Blob, 0, 0, std::string(data)};
}

int64_t LittleEndian(std::string_view raw) {
    uint64_t v = 0;
    // The last byte is the most significant: 34 12 gives 0x1234. Inputs shorter than eight bytes
    // are not sign-extended, so callers with signed fields must narrow the result themselves.
    for (size_t i = raw.size(); i-- > 0;) v = (v << 8) | static_cast<unsigned char>(raw[i]);
    return static_cast<int64_t>(v);
}

// Time on the wire counts 10^-scale seconds; canonical text wants 100 ns ticks.
int64_t Ticks(std::string_view raw, int scale) {
    int64_t t = LittleEndian(raw);
    // Each missing decimal place multiplies by ten: 1500 at scale 3 becomes 15000000 ticks, or 1.5
    // seconds.
    for (int s = scale; s < 7; ++s) t *= 10;
    return t;
}

RpcValue ReadTemporal(Reader& r, uint8_t type) {
    int scale = type == 0x28 ? 0 : r.U8();  // DATEN has no scale; DATETIMN's byte is its size
    uint8_t len = r.U8();
    if (len == 0) return {};
    std::string_view raw = r.Take(len);
    if (type == 0x6F) {  // datetime: days since 1900 and 1/300 s; smalldatetime: days and minutes
        int64_t base = 693595;  // 1900-01-01 counted from 0001-01-01
        // Four bytes are smalldatetime, two for days and two for minutes; a minute is 600000000
        // ticks.
        if (len == 4)
            return Text(TemporalValue::Format(base + LittleEndian(raw.substr(0, 2)), LittleEndian(raw.substr(2, 2)) * 600000000, {}, 0));
        int32_t days;
        // The day count is signed, which lets datetime reach dates before 1900.
        std::memcpy(&days, raw.data(), 4);
        // Adding 1 before the division rounds to the nearest millisecond: 1, 2 and 3 units give 3,
        // 7 and 10 ms.
        int64_t milliseconds = (LittleEndian(raw.substr(4, 4)) * 10 + 1) / 3;  // 1/300 s, rounded as SQL Server shows it
        int64_t ticks = milliseconds * 10000;
        return Text(TemporalValue::Format(base + days, ticks, {}, 3));
    }
    if (type == 0x28) return Text(TemporalValue::Format(LittleEndian(raw), {}, {}, 0));
    // The width of the time part depends on the scale and is not sent separately. The three date
    // bytes start right after it, so a wrong width would spoil the date too.
    size_t timeBytes = scale <= 2 ? 3 : scale <= 4 ? 4 : 5;
    int64_t ticks = Ticks(raw.substr(0, timeBytes), scale);
    if (type == 0x29) return Text(TemporalValue::Format({}, ticks, {}, scale));
    int64_t days = LittleEndian(raw.substr(timeBytes, 3));
    if (type == 0x2A) return Text(TemporalValue::Format(days, ticks, {}, scale));
    // datetimeoffset travels as UTC; the stored form is local time with its offset.
    auto offset = static_cast<int16_t>(LittleEndian(raw.substr(timeBytes + 3, 2)));
    // Day and time are joined into one tick count so that the offset can carry across midnight:
    // 23:30 UTC at +60 becomes 00:30 on the next day.
    int64_t local = days * 864000000000LL + ticks + offset * 600000000LL;
    return Text(TemporalValue::Format(local / 864000000000LL, local % 864000000000LL, offset, scale));
}

RpcValue ReadGuid(Reader& r) {
    r.U8();
    uint8_t len = r.U8();
    if (len == 0) return {};
    std::string_view raw = r.Take(len);
    // The first three groups are stored little-endian and are reversed here; the last eight bytes
    // are printed in wire order.
    static const int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string text;
    char hex[3];
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(raw[kOrder[i]]));
        text += hex;
    }
    return Text(text);
}

RpcValue ReadMoney(Reader& r) {
    r.U8();
    uint8_t len = r.U8();
    if (len == 0) return {};
    std::string_view raw = r.Take(len);
    // The eight-byte form sends its high half first, with each half little-endian, so it cannot be
    // read as one 64-bit number.
    int64_t v = len == 4 ? static_cast<int32_t>(LittleEndian(raw))
                         : static_cast<int64_t>((static_cast<uint64_t>(LittleEndian(raw.substr(0, 4))) << 32) |
                                                static_cast<uint64_t>(LittleEndian(raw.substr(4, 4))));
    // Negating in unsigned arithmetic also works for the smallest int64 value, whose magnitude
    // does not fit in int64.
    uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    char buf[40];
    // Money counts ten-thousandths: -12345 prints as -1.2345, and the zero padding turns 50 into
    // 0.0050.
    std::snprintf(buf, sizeof buf, "%s%llu.%04llu", v < 0 ? "-" : "", static_cast<unsigned long long>(magnitude / 10000),
                  static_cast<unsigned long long>(magnitude % 10000));
    return Text(buf);
}

RpcValue ReadValue(Reader& r) {
    uint8_t type = r.U8();
    switch (type) {
        case 0x30: return ReadInteger(r.Take(1));  // tinyint
        case 0x32: return ReadInteger(r.Take(1));  // bit
        case 0x34: return ReadInteger(r.Take(2));
        case 0x38: return ReadInteger(r.Take(4));
        case 0x7F: return ReadInteger(r.Take(8));
        case 0x3B: return ReadReal(r.Take(4));
        case 0x3E: return ReadReal(r.Take(8));
        case 0x26: case 0x68: case 0x6D: {  // INTN, BITN, FLTN
            // The first byte is the declared maximum size and is dropped. The second is the actual
            // length, where 0 means null.
            r.U8();
            uint8_t len = r.U8();
            if (len == 0) return {};
            return type == 0x6D ? ReadReal(r.Take(len)) : ReadInteger(r.Take(len));
        }
        case 0x6A: case 0x6C: {  // DECIMALN, NUMERICN
            // Maximum size and precision are read only to step over them; the text form needs just
            // the scale.
            r.U8();
            r.U8();
            int scale = r.U8();
            uint8_t len = r.U8();
            if (len == 0) return {};
            return Text(DecimalText(r.Take(len), scale));
        }
        case 0xE7: case 0xEF: case 0xA7: case 0xAF: case 0xA5: case 0xAD:
            return ReadCharacters(r, type);
        case 0x63: case 0x23: case 0x22:
            return ReadLegacyLob(r, type);
        case 0x28: case 0x29: case 0x2A: case 0x2B: case 0x6F:
            return ReadTemporal(r, type);
        case 0x24: return ReadGuid(r);
        case 0x6E: return ReadMoney(r);
        // An unknown type has to stop the parse, because without its layout the start of the next
        // parameter cannot be found.
        default: {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", type);
            throw SqlError(50000, std::string("RPC parameters of TDS type ") + hex +
                                      " are not supported by tds-test-server; send the value as text.");
        }
    }
}

std::string ProcedureName(std::string name) {
    // "[master]..sp_tables" -> "sp_tables"
    auto dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(dot + 1);
    std::string out;
    for (char c : name)
        if (c != '[' && c != ']') out.push_back(c);
    return SqlToken::Lower(out);
}

}  // namespace

RpcRequest RpcRequest::Parse(std::string_view payload) {
    Reader r(payload);
    uint32_t headers = r.U32();  // ALL_HEADERS total length, itself included
    // The length counts its own four bytes, already read: for 22, another 18 are skipped.
    r.Skip(headers - 4);
    RpcRequest req;
    uint16_t nameLength = r.U16();
    // A name length of 0xFFFF marks a call by number, and the number takes the place of the name.
    if (nameLength == 0xFFFF) req.procedureId = r.U16();
    else req.procedure = ProcedureName(TextEncoding::Utf16ToUtf8(r.Take(2u * nameLength)));
    r.U16();  // option flags
    while (!r.AtEnd()) {
        RpcParameter p;
        uint8_t nameChars = r.U8();
        if (nameChars == 0x80 || nameChars == 0xFF) break;  // a second call in the batch: not read
        p.name = TextEncoding::Utf16ToUtf8(r.Take(2u * nameChars));
        r.U8();  // status flags
        p.value = ReadValue(r);
        req.parameters.push_back(std::move(p));
    }
    // Called by name, the system procedures still mean their well-known ids.
    const std::pair<const char*, uint16_t> known[] = {{"sp_executesql", kExecuteSqlId}, {"sp_prepare", 11},
                                                      {"sp_execute", 12}, {"sp_prepexec", 13}, {"sp_unprepare", 15}};
    // These ids must agree with the cases in ProcedureCall::Run. Names not listed keep id 0 and
    // are told apart by name there.
    for (const auto& [name, id] : known)
        if (req.procedure == name) req.procedureId = id;
    return req;
}

const RpcValue* RpcRequest::Find(std::string_view name, size_t index) const {
    for (const auto& p : parameters)
        if (!p.name.empty() && SqlToken::EqualsIgnoreCase(p.name, name)) return &p.value;
    // The position counts only if the parameter there is unnamed, so a value sent under another
    // name is not mistaken for this one. The pointer is valid while the parameter list is
    // unchanged.
    if (index < parameters.size() && parameters[index].name.empty()) return &parameters[index].value;
    return nullptr;
}

}  // namespace stilbrook::tds
