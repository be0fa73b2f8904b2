#pragma once

#include <string>
#include <string_view>

struct _bson_t;
struct _bson_value_t;

namespace stilbrook {

class TBsonDocument;

/// Writes a document as the MongoDB shell shows it, for the query window and
/// the log: keys in double quotes, text as UTF-8 without \u escapes (only
/// control characters, quotes and backslashes are escaped), and the shell's
/// constructors where plain JSON has no type:
///   int32 12 · double 3.0, 1.5, NaN, Infinity · int64 NumberLong(12)
///   Decimal128 NumberDecimal("1.5") · date ISODate("2021-03-04T05:06:07.000Z")
///   (new Date(ms) outside the years 1 to 9999) · ObjectId("...")
///   binary BinData(0, "base64"), UUID("...") for 16 bytes of subtype 4
///   Timestamp(t, i) · /pattern/flags · MinKey · MaxKey · undefined.
/// Types the shell has no constructor for, and patterns that cannot stand
/// between slashes, use extended JSON ({"$code": ...}, {"$symbol": ...},
/// {"$dbPointer": ...}, {"$regularExpression": ...}). TShellJsonReader
/// reads every form written here back to the same BSON.
class TShellJsonWriter {
public:
    /// Indented: one item per line, two blanks per level. Compact: one line,
    /// items separated by ", ".
    explicit TShellJsonWriter(bool indented) : indented_(indented) {}

    std::string Write(const TBsonDocument& document);
    /// One value as it stands in a written document.
    std::string WriteOne(const _bson_value_t& value);

private:
    void WriteDocument(const _bson_t* document, bool isArray, int depth);
    void WriteValue(const _bson_value_t& value, int depth);
    void WriteEmbedded(const _bson_value_t& value, int depth);
    void WriteDouble(double value);
    void WriteDateTime(long long unixMilliseconds);
    void WriteBinary(const _bson_value_t& value);
    void WriteRegex(const _bson_value_t& value);
    void WriteCode(const _bson_value_t& value, int depth);
    void WriteDbPointer(const _bson_value_t& value);
    void WriteString(std::string_view text);
    void BreakLine(int depth);

    bool indented_;
    std::string out_;
};

}  // namespace stilbrook
