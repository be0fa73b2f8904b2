#include "RpcRequest.h"

#include <cstdio>
#include <cstring>

#include "ExactNumber.h"
#include "SqlError.h"
#include "SqlToken.h"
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
    if (total == kPlpNull) return std::nullopt;
    std::string data;
    for (uint32_t chunk = r.U32(); chunk != 0; chunk = r.U32()) data.append(r.Take(chunk));
    return data;
}

std::string DecimalText(std::string_view raw, int scale) {
    bool positive = raw[0] == 1;
    UInt128 m = 0;
    for (size_t i = raw.size(); i-- > 1;) m = (m << 8) | static_cast<unsigned char>(raw[i]);
    std::string digits;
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
    if (hasCollation) r.Skip(5);
    std::optional<std::string> data;
    if (max == 0xFFFF) {
        data = ReadPlp(r);
    } else {
        uint16_t len = r.U16();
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
    if (type != 0x22) r.Skip(5);
    uint32_t len = r.U32();
    if (len == 0xFFFFFFFF) return {};
    std::string_view data = r.Take(len);
    if (type == 0x63) return Text(TextEncoding::Utf16ToUtf8(data));
    if (type == 0x23) return Text(Latin1ToUtf8(data));
    return {RpcValue::Kind::Blob, 0, 0, std::string(data)};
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
            r.U8();
            uint8_t len = r.U8();
            if (len == 0) return {};
            return type == 0x6D ? ReadReal(r.Take(len)) : ReadInteger(r.Take(len));
        }
        case 0x6A: case 0x6C: {  // DECIMALN, NUMERICN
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
    r.Skip(headers - 4);
    RpcRequest req;
    uint16_t nameLength = r.U16();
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
    if (req.procedure == "sp_executesql") req.procedureId = kExecuteSqlId;
    return req;
}

const RpcValue* RpcRequest::Find(std::string_view name, size_t index) const {
    for (const auto& p : parameters)
        if (!p.name.empty() && SqlToken::EqualsIgnoreCase(p.name, name)) return &p.value;
    if (index < parameters.size() && parameters[index].name.empty()) return &parameters[index].value;
    return nullptr;
}

}  // namespace stilbrook::tds
