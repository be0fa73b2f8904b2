#include "sqlserver/QueryParam.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace stilbrook {

namespace {

constexpr int kMaxScale = 7;

std::string HexOf(std::string_view bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0x0F];
    }
    return out;
}

std::string DateText(const TQueryTimestamp& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.Year, t.Month, t.Day);
    return text;
}

/// "yyyy-mm-ddThh:mi:ss" and `scale` fraction digits.
std::string TimestampText(const TQueryTimestamp& t, int scale) {
    char text[64];
    std::snprintf(text, sizeof text, "T%02d:%02d:%02d", t.Hour, t.Minute, t.Second);
    std::string out = DateText(t) + text;
    if (scale > 0) {
        std::snprintf(text, sizeof text, ".%09u", static_cast<unsigned>(t.Nanoseconds));
        out.append(text, static_cast<std::size_t>(1 + scale));
    }
    return out;
}

}  // namespace

TQueryParam TQueryParam::Null(Type type) {
    TQueryParam param;
    param.type_ = type;
    return param;
}

TQueryParam TQueryParam::Text(std::string utf8) {
    TQueryParam param;
    param.null_ = false;
    param.bytes_ = std::move(utf8);
    return param;
}

TQueryParam TQueryParam::Integer(std::int64_t value) {
    TQueryParam param;
    param.type_ = Type::Integer;
    param.null_ = false;
    param.integer_ = value;
    return param;
}

TQueryParam TQueryParam::Double(double value) {
    TQueryParam param;
    param.type_ = Type::Double;
    param.null_ = false;
    param.double_ = value;
    return param;
}

TQueryParam TQueryParam::Binary(std::string bytes) {
    TQueryParam param;
    param.type_ = Type::Binary;
    param.null_ = false;
    param.bytes_ = std::move(bytes);
    return param;
}

TQueryParam TQueryParam::Timestamp(const TQueryTimestamp& value, int scale) {
    TQueryParam param;
    param.type_ = Type::Timestamp;
    param.null_ = false;
    param.timestamp_ = value;
    param.scale_ = std::clamp(scale, 0, kMaxScale);
    return param;
}

TQueryParam TQueryParam::Date(const TQueryTimestamp& value) {
    TQueryParam param;
    param.type_ = Type::Date;
    param.null_ = false;
    param.timestamp_ = TQueryTimestamp{value.Year, value.Month, value.Day};
    return param;
}

TQueryParam TQueryParam::Guid(const std::string& bytes) {
    TQueryParam param;
    param.type_ = Type::Guid;
    param.null_ = false;
    param.bytes_ = bytes;
    param.bytes_.resize(16, '\0');
    return param;
}

std::string TQueryParam::Shown() const {
    if (null_) return "NULL";
    switch (type_) {
        case Type::Integer: return std::to_string(integer_);
        case Type::Double: {
            char text[64];
            auto end = std::to_chars(text, text + sizeof text, double_).ptr;
            return std::string(text, end);
        }
        case Type::Binary: return "0x" + HexOf(bytes_);
        case Type::Timestamp: return "'" + TimestampText(timestamp_, scale_) + "'";
        case Type::Date: return "'" + DateText(timestamp_) + "'";
        case Type::Guid: {
            std::string hex = HexOf(bytes_);
            return "'{" + hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
                   hex.substr(16, 4) + "-" + hex.substr(20) + "}'";
        }
        case Type::Text: break;
    }
    std::string quoted = "N'";
    for (char c : bytes_) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

}  // namespace stilbrook
