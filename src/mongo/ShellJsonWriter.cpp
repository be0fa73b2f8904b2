#include "mongo/ShellJsonWriter.h"

#include <chrono>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/Base64.h"
#include "mongo/BsonAccess.h"

namespace stilbrook {

namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

std::string HexOf(const uint8_t* bytes, std::size_t count) {
    std::string hex;
    for (std::size_t i = 0; i < count; ++i) {
        hex += kHexDigits[bytes[i] >> 4];
        hex += kHexDigits[bytes[i] & 0x0F];
    }
    return hex;
}

std::string UuidText(const uint8_t* bytes) {
    const std::string hex = HexOf(bytes, 16);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

// "2021-03-04T05:06:07.000Z", or empty outside the years 1 to 9999, which
// ISODate text cannot carry.
std::string IsoDateText(long long unixMilliseconds) {
    constexpr long long kFirstOfYear1 = -62135596800000;
    constexpr long long kFirstOfYear10000 = 253402300800000;
    if (unixMilliseconds < kFirstOfYear1 || unixMilliseconds >= kFirstOfYear10000) {
        return {};
    }
    using namespace std::chrono;
    const sys_time<milliseconds> instant{milliseconds(unixMilliseconds)};
    const sys_days day = floor<days>(instant);
    const year_month_day date(day);
    const hh_mm_ss<milliseconds> time(instant - day);
    // Room for every field at its widest int, so no text is ever cut.
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

// Between slashes a pattern must not hold a slash or a line break, must not
// end in a lone backslash (it would escape the closing slash), and must not
// be empty or start with "*" (a comment in the shell).
bool FitsSlashes(std::string_view pattern) {
    if (pattern.empty() || pattern.front() == '*') {
        return false;
    }
    for (const char c : pattern) {
        if (c == '/' || static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
    }
    const std::size_t lastOther = pattern.find_last_not_of('\\');
    const std::size_t kept = lastOther == std::string_view::npos ? 0 : lastOther + 1;
    return (pattern.size() - kept) % 2 == 0;
}

}  // namespace

std::string TShellJsonWriter::Write(const TBsonDocument& document) {
    out_.clear();
    WriteDocument(TBsonAccess::Raw(document), false, 0);
    return std::move(out_);
}

std::string TShellJsonWriter::WriteOne(const bson_value_t& value) {
    out_.clear();
    WriteValue(value, 0);
    return std::move(out_);
}

void TShellJsonWriter::WriteDocument(const bson_t* document, bool isArray, int depth) {
    out_ += isArray ? '[' : '{';
    bson_iter_t iter;
    bool first = true;
    if (bson_iter_init(&iter, document)) {
        while (bson_iter_next(&iter)) {
            out_ += first ? "" : (indented_ ? "," : ", ");
            BreakLine(depth + 1);
            if (!isArray) {
                WriteString(std::string_view(bson_iter_key(&iter), bson_iter_key_len(&iter)));
                out_ += ": ";
            }
            WriteValue(*bson_iter_value(&iter), depth + 1);
            first = false;
        }
    }
    if (!first) {
        BreakLine(depth);
    }
    out_ += isArray ? ']' : '}';
}

void TShellJsonWriter::WriteValue(const bson_value_t& value, int depth) {
    switch (value.value_type) {
        case BSON_TYPE_DOUBLE: return WriteDouble(value.value.v_double);
        case BSON_TYPE_UTF8: return WriteString({value.value.v_utf8.str, value.value.v_utf8.len});
        case BSON_TYPE_DOCUMENT:
        case BSON_TYPE_ARRAY: return WriteEmbedded(value, depth);
        case BSON_TYPE_BINARY: return WriteBinary(value);
        case BSON_TYPE_UNDEFINED: out_ += "undefined"; return;
        case BSON_TYPE_OID: out_ += "ObjectId(\"" + HexOf(value.value.v_oid.bytes, 12) + "\")"; return;
        case BSON_TYPE_BOOL: out_ += value.value.v_bool ? "true" : "false"; return;
        case BSON_TYPE_DATE_TIME: return WriteDateTime(value.value.v_datetime);
        case BSON_TYPE_NULL: out_ += "null"; return;
        case BSON_TYPE_REGEX: return WriteRegex(value);
        case BSON_TYPE_DBPOINTER: return WriteDbPointer(value);
        case BSON_TYPE_CODE:
        case BSON_TYPE_CODEWSCOPE: return WriteCode(value, depth);
        case BSON_TYPE_SYMBOL:
            out_ += "{\"$symbol\": ";
            WriteString({value.value.v_symbol.symbol, value.value.v_symbol.len});
            out_ += '}';
            return;
        case BSON_TYPE_INT32: out_ += std::to_string(value.value.v_int32); return;
        case BSON_TYPE_TIMESTAMP:
            out_ += "Timestamp(" + std::to_string(value.value.v_timestamp.timestamp) + ", " +
                    std::to_string(value.value.v_timestamp.increment) + ")";
            return;
        case BSON_TYPE_INT64: out_ += "NumberLong(" + std::to_string(value.value.v_int64) + ")"; return;
        case BSON_TYPE_DECIMAL128: {
            char text[BSON_DECIMAL128_STRING];
            bson_decimal128_to_string(&value.value.v_decimal128, text);
            out_ += "NumberDecimal(\"" + std::string(text) + "\")";
            return;
        }
        case BSON_TYPE_MAXKEY: out_ += "MaxKey"; return;
        case BSON_TYPE_MINKEY: out_ += "MinKey"; return;
        default: out_ += "undefined"; return;
    }
}

void TShellJsonWriter::WriteEmbedded(const bson_value_t& value, int depth) {
    bson_t embedded;
    if (!bson_init_static(&embedded, value.value.v_doc.data, value.value.v_doc.data_len)) {
        out_ += "undefined";
        return;
    }
    WriteDocument(&embedded, value.value_type == BSON_TYPE_ARRAY, depth);
}

// Shortest text that reads back to the same double, with ".0" so that an
// integral double stays a double when read again.
void TShellJsonWriter::WriteDouble(double value) {
    if (std::isnan(value)) {
        out_ += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out_ += value < 0 ? "-Infinity" : "Infinity";
        return;
    }
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    const std::string_view written(text, static_cast<std::size_t>(result.ptr - text));
    out_ += written;
    if (written.find_first_of(".e") == std::string_view::npos) {
        out_ += ".0";
    }
}

void TShellJsonWriter::WriteDateTime(long long unixMilliseconds) {
    const std::string iso = IsoDateText(unixMilliseconds);
    out_ += iso.empty() ? "new Date(" + std::to_string(unixMilliseconds) + ")" : "ISODate(\"" + iso + "\")";
}

void TShellJsonWriter::WriteBinary(const bson_value_t& value) {
    const auto& binary = value.value.v_binary;
    if (binary.subtype == BSON_SUBTYPE_UUID && binary.data_len == 16) {
        out_ += "UUID(\"" + UuidText(binary.data) + "\")";
        return;
    }
    out_ += "BinData(" + std::to_string(static_cast<int>(binary.subtype)) + ", \"" +
            EncodeBase64({binary.data, binary.data_len}) + "\")";
}

void TShellJsonWriter::WriteRegex(const bson_value_t& value) {
    const std::string_view pattern = value.value.v_regex.regex;
    const std::string_view options = value.value.v_regex.options;
    if (FitsSlashes(pattern)) {
        out_ += '/';
        out_ += pattern;
        out_ += '/';
        out_ += options;
        return;
    }
    out_ += "{\"$regularExpression\": {\"pattern\": ";
    WriteString(pattern);
    out_ += ", \"options\": ";
    WriteString(options);
    out_ += "}}";
}

void TShellJsonWriter::WriteCode(const bson_value_t& value, int depth) {
    out_ += "{\"$code\": ";
    if (value.value_type == BSON_TYPE_CODE) {
        WriteString({value.value.v_code.code, value.value.v_code.code_len});
        out_ += '}';
        return;
    }
    const auto& code = value.value.v_codewscope;
    WriteString({code.code, code.code_len});
    out_ += ", \"$scope\": ";
    bson_t scope;
    if (bson_init_static(&scope, code.scope_data, code.scope_len)) {
        WriteDocument(&scope, false, depth);
    } else {
        out_ += "{}";
    }
    out_ += '}';
}

void TShellJsonWriter::WriteDbPointer(const bson_value_t& value) {
    const auto& pointer = value.value.v_dbpointer;
    out_ += "{\"$dbPointer\": {\"$ref\": ";
    WriteString({pointer.collection, pointer.collection_len});
    out_ += ", \"$id\": ObjectId(\"" + HexOf(pointer.oid.bytes, 12) + "\")}}";
}

void TShellJsonWriter::WriteString(std::string_view text) {
    out_ += '"';
    for (const char c : text) {
        switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\b': out_ += "\\b"; break;
            case '\f': out_ += "\\f"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out_ += "\\u00";
                    out_ += kHexDigits[static_cast<unsigned char>(c) >> 4];
                    out_ += kHexDigits[c & 0x0F];
                } else {
                    out_ += c;
                }
        }
    }
    out_ += '"';
}

void TShellJsonWriter::BreakLine(int depth) {
    if (indented_) {
        out_ += '\n';
        out_.append(static_cast<std::size_t>(depth) * 2, ' ');
    }
}

}  // namespace stilbrook
