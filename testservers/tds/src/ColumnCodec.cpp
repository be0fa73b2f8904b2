#include "ColumnCodec.h"

#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "ExactNumber.h"
#include "SqlError.h"
#include "TemporalValue.h"
#include "TextEncoding.h"

namespace stilbrook::tds {

namespace {

using K = SqlTypeKind;

enum WireType : uint8_t {
    kIntN = 0x26, kBitN = 0x68, kDecimalN = 0x6A, kNumericN = 0x6C, kMoneyN = 0x6E, kFloatN = 0x6D,
    kDateN = 0x28, kTimeN = 0x29, kDateTime2N = 0x2A, kDateTimeOffsetN = 0x2B, kDateTimeN = 0x6F,
    kBigChar = 0xAF, kBigVarChar = 0xA7, kNChar = 0xEF, kNVarChar = 0xE7, kText = 0x23, kNText = 0x63,
    kImage = 0x22, kBigBinary = 0xAD, kBigVarBinary = 0xA5, kGuid = 0x24, kXml = 0xF1, kVariant = 0x62,
    kInt4 = 0x38, kInt8 = 0x7F, kFloat8 = 0x3E,
};

constexpr uint64_t kPlpNull = ~0ULL;
constexpr int kVariantMaxLength = 8016;

int TimeBytes(int scale) { return scale <= 2 ? 3 : scale <= 4 ? 4 : 5; }
int DecimalBytes(int precision) { return precision <= 9 ? 5 : precision <= 19 ? 9 : precision <= 28 ? 13 : 17; }

std::string_view TextOf(sqlite3_value* v) {
    auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return {p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v))};
}

std::string_view BlobOf(sqlite3_value* v) {
    auto p = static_cast<const char*>(sqlite3_value_blob(v));
    return {p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v))};
}

[[noreturn]] void ConversionFailed(const SqlType& t, std::string_view text) {
    if (t.kind == K::Date || t.kind == K::Time || t.kind == K::DateTime || t.kind == K::DateTime2 ||
        t.kind == K::SmallDateTime || t.kind == K::DateTimeOffset)
        throw SqlError(241, "Conversion failed when converting date and/or time from character string.");
    if (t.kind == K::UniqueIdentifier)
        throw SqlError(8169, "Conversion failed when converting from a character string to uniqueidentifier.");
    throw SqlError(8114, "Error converting data type varchar to " + t.Name() + ": '" + std::string(text) + "'.");
}

void WriteTime(TdsBuffer& out, int64_t ticks, int scale) {
    // Time travels as an integer count of 10^-scale seconds.
    int64_t units = ticks;
    for (int s = 7; s > scale; --s) units /= 10;
    uint64_t u = static_cast<uint64_t>(units);
    out.Bytes(&u, static_cast<size_t>(TimeBytes(scale)));
}

void WriteDate(TdsBuffer& out, int64_t days) {
    auto d = static_cast<uint32_t>(days);
    out.Bytes(&d, 3);
}

}  // namespace

void ColumnCodec::WriteCollation(TdsBuffer& out) {
    static const uint8_t kCollation[5] = {0x09, 0x04, 0xD0, 0x00, 0x34};
    out.Bytes(kCollation, 5);
}

bool ColumnCodec::UsesPlp() const {
    return type_.kind == K::Xml ||
           (type_.IsMax() && (type_.kind == K::VarChar || type_.kind == K::NVarChar || type_.kind == K::VarBinary));
}

void ColumnCodec::WriteTypeInfo(TdsBuffer& out) const {
    switch (type_.kind) {
        case K::Bit: out.U8(kBitN); out.U8(1); return;
        case K::TinyInt: out.U8(kIntN); out.U8(1); return;
        case K::SmallInt: out.U8(kIntN); out.U8(2); return;
        case K::Int: out.U8(kIntN); out.U8(4); return;
        case K::BigInt: out.U8(kIntN); out.U8(8); return;
        case K::Decimal: case K::Numeric:
            out.U8(type_.kind == K::Decimal ? kDecimalN : kNumericN);
            out.U8(static_cast<uint8_t>(DecimalBytes(type_.precision)));
            out.U8(static_cast<uint8_t>(type_.precision));
            out.U8(static_cast<uint8_t>(type_.scale));
            return;
        case K::Money: out.U8(kMoneyN); out.U8(8); return;
        case K::SmallMoney: out.U8(kMoneyN); out.U8(4); return;
        case K::Float: out.U8(kFloatN); out.U8(8); return;
        case K::Real: out.U8(kFloatN); out.U8(4); return;
        case K::Date: out.U8(kDateN); return;
        case K::Time: out.U8(kTimeN); out.U8(static_cast<uint8_t>(type_.scale)); return;
        case K::DateTime2: out.U8(kDateTime2N); out.U8(static_cast<uint8_t>(type_.scale)); return;
        case K::DateTimeOffset: out.U8(kDateTimeOffsetN); out.U8(static_cast<uint8_t>(type_.scale)); return;
        case K::DateTime: out.U8(kDateTimeN); out.U8(8); return;
        case K::SmallDateTime: out.U8(kDateTimeN); out.U8(4); return;
        case K::Char: case K::VarChar: case K::NChar: case K::NVarChar: {
            uint8_t wire = type_.kind == K::Char ? kBigChar : type_.kind == K::VarChar ? kBigVarChar
                         : type_.kind == K::NChar ? kNChar : kNVarChar;
            out.U8(wire);
            int bytes = type_.IsUnicode() ? 2 * type_.length : type_.length;
            out.U16(type_.IsMax() ? 0xFFFF : static_cast<uint16_t>(bytes));
            WriteCollation(out);
            return;
        }
        case K::Binary: case K::VarBinary:
            out.U8(type_.kind == K::Binary ? kBigBinary : kBigVarBinary);
            out.U16(type_.IsMax() ? 0xFFFF : static_cast<uint16_t>(type_.length));
            return;
        case K::Timestamp: out.U8(kBigBinary); out.U16(8); return;  // binary(8); the user type says timestamp
        case K::Text: case K::NText: case K::Image:
            out.U8(type_.kind == K::Text ? kText : type_.kind == K::NText ? kNText : kImage);
            out.U32(type_.kind == K::NText ? 0x7FFFFFFE : 0x7FFFFFFF);
            if (type_.kind != K::Image) WriteCollation(out);
            out.U8(0);  // no table name parts
            return;
        case K::UniqueIdentifier: out.U8(kGuid); out.U8(16); return;
        case K::Xml: out.U8(kXml); out.U8(0); return;
        case K::SqlVariant: out.U8(kVariant); out.U32(kVariantMaxLength); return;
    }
}

void ColumnCodec::WriteNull(TdsBuffer& out) const {
    switch (type_.kind) {
        case K::Char: case K::VarChar: case K::NChar: case K::NVarChar: case K::Binary: case K::VarBinary:
        case K::Timestamp:
            if (UsesPlp()) out.U64(kPlpNull);
            else out.U16(0xFFFF);
            return;
        case K::Xml: out.U64(kPlpNull); return;
        case K::SqlVariant: out.U32(0); return;
        default: out.U8(0); return;  // byte-length types and text pointers alike
    }
}

void ColumnCodec::WriteValue(TdsBuffer& out, sqlite3_value* v) const {
    switch (type_.kind) {
        case K::Bit: {
            out.U8(1);
            int t = sqlite3_value_type(v);
            if (t == SQLITE_TEXT) {
                std::string_view s = TextOf(v);
                out.U8(s == "1" || s == "true" || s == "TRUE" || s == "True" ? 1 : 0);
            } else {
                out.U8(sqlite3_value_double(v) != 0 ? 1 : 0);
            }
            return;
        }
        case K::TinyInt: return WriteInteger(out, v, 1);
        case K::SmallInt: return WriteInteger(out, v, 2);
        case K::Int: return WriteInteger(out, v, 4);
        case K::BigInt: return WriteInteger(out, v, 8);
        case K::Decimal: case K::Numeric: case K::Money: case K::SmallMoney: return WriteExact(out, v);
        case K::Float: {
            out.U8(8);
            double d = sqlite3_value_double(v);
            out.Bytes(&d, 8);
            return;
        }
        case K::Real: {
            out.U8(4);
            auto f = static_cast<float>(sqlite3_value_double(v));
            out.Bytes(&f, 4);
            return;
        }
        case K::Date: case K::Time: case K::DateTime: case K::DateTime2: case K::SmallDateTime:
        case K::DateTimeOffset:
            return WriteTemporal(out, v);
        case K::Char: case K::VarChar: case K::NChar: case K::NVarChar: case K::Xml:
            return WriteCharacters(out, v);
        case K::Binary: case K::VarBinary: case K::Timestamp: return WriteBinary(out, v);
        case K::Text: case K::NText: case K::Image: return WriteLegacyLob(out, v);
        case K::UniqueIdentifier: return WriteGuid(out, v);
        case K::SqlVariant: return WriteVariant(out, v);
    }
}

void ColumnCodec::WriteInteger(TdsBuffer& out, sqlite3_value* v, int bytes) const {
    int64_t n = 0;
    int t = sqlite3_value_type(v);
    if (t == SQLITE_INTEGER) {
        n = sqlite3_value_int64(v);
    } else if (t == SQLITE_FLOAT) {
        n = static_cast<int64_t>(sqlite3_value_double(v));
    } else {
        std::string s(TextOf(v));
        char* end = nullptr;
        n = std::strtoll(s.c_str(), &end, 10);
        while (end && *end == ' ') ++end;
        if (s.empty() || !end || *end != '\0')
            throw SqlError(245, "Conversion failed when converting the varchar value '" + s + "' to data type " +
                                    type_.Name() + ".");
    }
    int64_t lo = bytes == 1 ? 0 : bytes == 2 ? INT16_MIN : bytes == 4 ? INT32_MIN : INT64_MIN;
    int64_t hi = bytes == 1 ? 255 : bytes == 2 ? INT16_MAX : bytes == 4 ? INT32_MAX : INT64_MAX;
    if (n < lo || n > hi)
        throw SqlError(8115, "Arithmetic overflow error converting expression to data type " + type_.Name() + ".");
    out.U8(static_cast<uint8_t>(bytes));
    out.Bytes(&n, static_cast<size_t>(bytes));
}

void ColumnCodec::WriteExact(TdsBuffer& out, sqlite3_value* v) const {
    bool money = type_.kind == K::Money || type_.kind == K::SmallMoney;
    int scale = money ? 4 : type_.scale;
    std::string_view text = TextOf(v);
    auto number = ExactNumber::Parse(text, scale);
    if (!number) ConversionFailed(type_, text);
    if (!money) {
        if (!number->FitsPrecision(type_.precision))
            throw SqlError(8115, "Arithmetic overflow error converting " + std::string(text) + " to data type numeric.");
        int bytes = DecimalBytes(type_.precision);
        out.U8(static_cast<uint8_t>(bytes));
        out.U8(number->Negative() ? 0 : 1);
        UInt128 m = number->Magnitude();
        out.Bytes(&m, static_cast<size_t>(bytes - 1));
        return;
    }
    UInt128 m = number->Magnitude();
    UInt128 limit = type_.kind == K::Money ? (static_cast<UInt128>(INT64_MAX) + 1) : 2147483648u;
    if (m > limit || (m == limit && !number->Negative()))
        throw SqlError(8115, "Arithmetic overflow error converting expression to data type " + type_.Name() + ".");
    Int128 signedValue = number->Negative() ? -static_cast<Int128>(m) : static_cast<Int128>(m);
    if (type_.kind == K::SmallMoney) {
        out.U8(4);
        out.I32(static_cast<int32_t>(signedValue));
        return;
    }
    // money is sent as the high 32 bits, then the low 32 bits.
    auto full = static_cast<uint64_t>(static_cast<int64_t>(signedValue));
    out.U8(8);
    out.U32(static_cast<uint32_t>(full >> 32));
    out.U32(static_cast<uint32_t>(full));
}

void ColumnCodec::WriteTemporal(TdsBuffer& out, sqlite3_value* v) const {
    std::string_view text = TextOf(v);
    auto parsed = TemporalValue::Parse(text);
    if (!parsed) ConversionFailed(type_, text);
    TemporalValue t = *parsed;
    switch (type_.kind) {
        case K::Date:
            out.U8(3);
            WriteDate(out, t.DaysSinceYearOne());
            return;
        case K::Time:
            out.U8(static_cast<uint8_t>(TimeBytes(type_.scale)));
            WriteTime(out, t.Ticks(), type_.scale);
            return;
        case K::DateTime2:
            out.U8(static_cast<uint8_t>(TimeBytes(type_.scale) + 3));
            WriteTime(out, t.Ticks(), type_.scale);
            WriteDate(out, t.DaysSinceYearOne());
            return;
        case K::DateTimeOffset: {
            // The wire carries UTC plus the offset the value was written with.
            TemporalValue utc = t.ShiftedByMinutes(-t.OffsetMinutes());
            out.U8(static_cast<uint8_t>(TimeBytes(type_.scale) + 5));
            WriteTime(out, utc.Ticks(), type_.scale);
            WriteDate(out, utc.DaysSinceYearOne());
            out.U16(static_cast<uint16_t>(static_cast<int16_t>(t.OffsetMinutes())));
            return;
        }
        case K::DateTime: {
            // 1/300 second units, rounded; rounding may roll into the next day.
            int64_t units = (t.Ticks() * 3 + 50000) / 100000;
            TemporalValue day = units >= 300LL * 86400 ? t.ShiftedByMinutes(24 * 60) : t;
            if (units >= 300LL * 86400) units = 0;
            out.U8(8);
            out.I32(static_cast<int32_t>(day.DaysSince1900()));
            out.U32(static_cast<uint32_t>(units));
            return;
        }
        case K::SmallDateTime: {
            int64_t minutes = (t.Ticks() + 300000000LL) / 600000000LL;  // rounds to the nearest minute
            TemporalValue day = minutes >= 1440 ? t.ShiftedByMinutes(1440) : t;
            if (minutes >= 1440) minutes = 0;
            out.U8(4);
            out.U16(static_cast<uint16_t>(day.DaysSince1900()));
            out.U16(static_cast<uint16_t>(minutes));
            return;
        }
        default:
            return;
    }
}

void ColumnCodec::WriteCharacters(TdsBuffer& out, sqlite3_value* v) const {
    std::string_view text = TextOf(v);
    bool unicode = type_.IsUnicode();
    if (UsesPlp()) {
        size_t totalPos = out.Size();
        out.U64(0);
        out.U32(0);
        size_t n = unicode ? TextEncoding::AppendUtf16(out, text) : TextEncoding::AppendCp1252(out, text);
        out.PatchU64(totalPos, n);
        out.PatchU32(totalPos + 8, static_cast<uint32_t>(n));
        if (n == 0) out.Truncate(totalPos + 8);  // an empty value is a bare terminator
        out.U32(0);
        return;
    }
    size_t lenPos = out.Size();
    out.U16(0);
    size_t maxBytes = unicode ? 2 * static_cast<size_t>(type_.length) : static_cast<size_t>(type_.length);
    size_t n = unicode ? TextEncoding::AppendUtf16(out, text, maxBytes) : TextEncoding::AppendCp1252(out, text, maxBytes);
    // Fixed-length types come back blank-padded, as SQL Server stores them.
    bool fixed = type_.kind == K::Char || type_.kind == K::NChar;
    for (; fixed && n < maxBytes; n += unicode ? 2 : 1) {
        out.U8(' ');
        if (unicode) out.U8(0);
    }
    out.PatchU16(lenPos, static_cast<uint16_t>(n));
}

void ColumnCodec::WriteBinary(TdsBuffer& out, sqlite3_value* v) const {
    std::string_view bytes = BlobOf(v);
    if (type_.IsMax()) {
        out.U64(bytes.size());
        if (!bytes.empty()) {
            out.U32(static_cast<uint32_t>(bytes.size()));
            out.Bytes(bytes);
        }
        out.U32(0);
        return;
    }
    size_t max = static_cast<size_t>(type_.length);
    if (bytes.size() > max) bytes = bytes.substr(0, max);
    size_t n = type_.kind == K::VarBinary ? bytes.size() : max;  // binary(n) is zero-padded
    out.U16(static_cast<uint16_t>(n));
    out.Bytes(bytes);
    out.Zeros(n - bytes.size());
}

void ColumnCodec::WriteLegacyLob(TdsBuffer& out, sqlite3_value* v) const {
    out.U8(16);
    out.Zeros(16);  // text pointer: clients only pass it back, which we never ask for
    out.Zeros(8);   // timestamp
    size_t lenPos = out.Size();
    out.U32(0);
    size_t n = 0;
    if (type_.kind == K::Image) {
        std::string_view b = BlobOf(v);
        out.Bytes(b);
        n = b.size();
    } else if (type_.kind == K::NText) {
        n = TextEncoding::AppendUtf16(out, TextOf(v));
    } else {
        n = TextEncoding::AppendCp1252(out, TextOf(v));
    }
    out.PatchU32(lenPos, static_cast<uint32_t>(n));
}

void ColumnCodec::WriteGuid(TdsBuffer& out, sqlite3_value* v) const {
    if (sqlite3_value_type(v) == SQLITE_BLOB && sqlite3_value_bytes(v) == 16) {
        out.U8(16);
        out.Bytes(BlobOf(v));
        return;
    }
    std::string_view text = TextOf(v);
    uint8_t raw[16];
    int n = 0;
    for (size_t i = 0; i < text.size() && n < 32; ++i) {
        char c = text[i];
        if (c == '-' || c == '{' || c == '}') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) ConversionFailed(type_, text);
        int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
        if (n % 2 == 0) raw[n / 2] = static_cast<uint8_t>(d << 4);
        else raw[n / 2] |= static_cast<uint8_t>(d);
        ++n;
    }
    if (n != 32) ConversionFailed(type_, text);
    // The first three groups travel little-endian, the rest as written.
    static const int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    out.U8(16);
    for (int i : kOrder) out.U8(raw[i]);
}

void ColumnCodec::WriteVariant(TdsBuffer& out, sqlite3_value* v) const {
    // The base type follows the SQLite storage class of the value.
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: {
            int64_t n = sqlite3_value_int64(v);
            bool small = n >= INT32_MIN && n <= INT32_MAX;
            out.U32(small ? 6 : 10);
            out.U8(small ? kInt4 : kInt8);
            out.U8(0);
            out.Bytes(&n, small ? 4 : 8);
            return;
        }
        case SQLITE_FLOAT: {
            double d = sqlite3_value_double(v);
            out.U32(10);
            out.U8(kFloat8);
            out.U8(0);
            out.Bytes(&d, 8);
            return;
        }
        case SQLITE_BLOB: {
            std::string_view b = BlobOf(v).substr(0, 8000);
            out.U32(static_cast<uint32_t>(4 + b.size()));
            out.U8(kBigVarBinary);
            out.U8(2);
            out.U16(8000);
            out.Bytes(b);
            return;
        }
        default: {
            size_t lenPos = out.Size();
            out.U32(0);
            out.U8(kNVarChar);
            out.U8(7);
            WriteCollation(out);
            out.U16(8000);
            size_t n = TextEncoding::AppendUtf16(out, TextOf(v), 8000);
            out.PatchU32(lenPos, static_cast<uint32_t>(9 + n));
            return;
        }
    }
}

}  // namespace stilbrook::tds
