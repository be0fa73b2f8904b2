#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mongo/BsonDocument.h"

struct _bson_t;

namespace stilbrook {

/// Reads JSON as users type it in the MongoDB shell straight into BSON: the
/// query window's filters and selectors, and object or array values the
/// writer stores as embedded documents.
///
/// Beyond standard JSON it takes unquoted keys (letters, digits, "_", "$",
/// "." and non-ASCII), single-quoted text, trailing commas, and
///   ISODate("...") and new Date("...")   read by ParseIsoDate
///   Date(ms) · Date(year, month, day)     month counted from 1, midnight UTC
///   NumberInt(n) · NumberLong(n)          also with the number in quotes
///   NumberDecimal("1.5") · ObjectId("24 hex digits") · ObjectId() (a new one)
///   Timestamp(t, i) · BinData(subtype, "base64") · HexData(subtype, "hex")
///   UUID("...") (binary subtype 4) · /pattern/flags · MinKey · MaxKey
///   true · false · null · undefined · NaN · Infinity; "new" before any
///   constructor is allowed;
/// and the extended JSON wrappers ({"$oid": ...}, {"$date": ...},
/// {"$numberLong": ...}, {"$numberDecimal": ...}, {"$binary": ...} and the
/// rest of the canonical set), which become the typed value.
///
/// Plain numbers: an integer becomes int32 when it fits, else int64, else a
/// double; a number with a fraction or an exponent becomes a double. (The
/// shell makes every plain number a double; integers typed in a filter
/// compare equal either way, and keeping them integral keeps values exact.)
///
/// Every failure raises EJsonError naming the line, column and offset.
/// The options of a regular expression as BSON keeps them: sorted, each once.
/// libbson would drop any letter but i, l, m, s, u and x without a word (and
/// the server refuses them), so another raises EStilbrook.
std::string BsonRegexOptions(std::string_view written);

class TShellJsonReader {
public:
    /// One argument of a shell constructor such as NumberLong(...).
    struct TArgument {
        bool IsText = false;
        std::string Text;
    };

    explicit TShellJsonReader(std::string_view text) : text_(text) {}

    /// Reads the one object the text holds (blanks around it allowed).
    TBsonDocument Read();

private:
    void ReadMembers(_bson_t* target, std::string key);
    void ReadValue(_bson_t* target, std::string_view key);
    void ReadObject(_bson_t* target, std::string_view key);
    void ReadArray(_bson_t* target, std::string_view key);
    void ReadNumber(_bson_t* target, std::string_view key);
    void ReadRegex(_bson_t* target, std::string_view key);
    void ReadWord(_bson_t* target, std::string_view key);
    void ReadConstructor(_bson_t* target, std::string_view key, std::string_view name, std::size_t at);
    bool AppendExtended(_bson_t* target, std::string_view key, const TBsonDocument& wrapper, std::size_t at);
    std::vector<TArgument> ReadArguments();

    std::string ReadKey();
    std::string ReadString();
    void ReadEscape(std::string& text);
    unsigned ReadHex4();
    std::string_view ReadNumberText();
    std::string_view ReadIdentifier();

    void SkipBlanks();
    bool AtChar(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    void Expect(char c, std::string_view problem);
    void Enter();
    void Check(bool appended) const;
    [[noreturn]] void Fail(std::string_view problem) const { FailAt(pos_, problem); }
    [[noreturn]] void FailAt(std::size_t offset, std::string_view problem) const;

    std::string_view text_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

}  // namespace stilbrook
