// TShellJsonReader: the typed values, from shell constructors such as
// NumberLong(5) and from extended JSON wrappers such as {"$numberLong": "5"}.

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

#include "platform/Base64.h"
#include "mongo/BsonAccess.h"
#include "mongo/ShellJsonReader.h"
#include "parsing/ShellDateText.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

using TArguments = std::vector<TShellJsonReader::TArgument>;

[[noreturn]] void Refuse(const std::string& problem) { throw EStilbrook(problem); }

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

void Check(bool appended) {
    if (!appended) {
        Refuse("the document would exceed the BSON size limit");
    }
}

int Length(std::string_view text) { return static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX)); }

// libbson takes these texts as C strings, which would end at the first NUL
// and drop the rest without a word.
const char* WholeCString(const std::string& text, std::string_view what) {
    if (text.find('\0') != std::string::npos) {
        Refuse(std::string(what) + " cannot hold a NUL character");
    }
    return text.c_str();
}

std::int64_t IntegerIn(std::string_view text, std::int64_t least, std::int64_t most, std::string_view what) {
    long long value = 0;
    if (!TryParseInt64(text, value) || value < least || value > most) {
        Refuse(Quoted(text) + " is not " + std::string(what));
    }
    return value;
}

// ISODate text is read by the same routine the document writer uses for
// ISODate values, so a date means the same in a value and in a query.
std::int64_t IsoMilliseconds(std::string_view text) {
    try {
        return ParseIsoDate(text).ToUnixMilliseconds();
    } catch (const EStilbrook& error) {
        Refuse(Quoted(text) + " is not an ISO date (" + error.what() + ")");
    }
}

bson_oid_t OidFromHex(std::string_view hex) {
    if (hex.size() != 24 || !bson_oid_is_valid(hex.data(), hex.size())) {
        Refuse(Quoted(hex) + " is not an ObjectId of 24 hexadecimal digits");
    }
    bson_oid_t oid;
    bson_oid_init_from_string(&oid, std::string(hex).c_str());
    return oid;
}

bson_decimal128_t DecimalFromText(std::string_view text) {
    bson_decimal128_t value;
    if (!bson_decimal128_from_string_w_len(text.data(), Length(text), &value)) {
        Refuse(Quoted(text) + " is not a Decimal128 number");
    }
    return value;
}

std::optional<std::vector<std::uint8_t>> HexBytes(std::string_view hex) {
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(hex.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto result = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, bytes[i], 16);
        if (result.ec != std::errc() || result.ptr != hex.data() + 2 * i + 2) {
            return std::nullopt;
        }
    }
    return bytes;
}

std::vector<std::uint8_t> UuidBytes(std::string_view text) {
    std::string hex;
    for (const char c : text) {
        if (c != '-') {
            hex += c;
        }
    }
    auto bytes = HexBytes(hex);
    if (!bytes || bytes->size() != 16) {
        Refuse(Quoted(text) + " is not a UUID of 32 hexadecimal digits");
    }
    return *bytes;
}

void AppendBinary(bson_t* target, std::string_view key, std::int64_t subtype, const std::vector<std::uint8_t>& bytes) {
    Check(bson_append_binary(target, key.data(), Length(key), static_cast<bson_subtype_t>(subtype), bytes.data(),
                             static_cast<uint32_t>(bytes.size())));
}

void AppendBase64(bson_t* target, std::string_view key, std::int64_t subtype, std::string_view base64) {
    const auto bytes = DecodeBase64(base64);
    if (!bytes) {
        Refuse(Quoted(base64) + " is not base64");
    }
    AppendBinary(target, key, subtype, *bytes);
}

void AppendDate(bson_t* target, std::string_view key, std::int64_t unixMilliseconds) {
    Check(bson_append_date_time(target, key.data(), Length(key), unixMilliseconds));
}

// --- Shell constructors ---------------------------------------------------

bool AreNumbers(const TArguments& args, std::size_t count) {
    if (args.size() != count) {
        return false;
    }
    for (const auto& arg : args) {
        if (arg.IsText) {
            return false;
        }
    }
    return true;
}

const std::string& Only(const TArguments& args, bool mustBeText, std::string_view usage) {
    if (args.size() != 1 || (mustBeText && !args[0].IsText)) {
        Refuse(std::string(usage));
    }
    return args[0].Text;
}

void BuildIsoDate(bson_t* target, std::string_view key, const TArguments& args) {
    AppendDate(target, key, IsoMilliseconds(Only(args, true, "takes one date text")));
}

// Date(year, month, day) counts the month from 1, as ParseDateTriple does.
void BuildDate(bson_t* target, std::string_view key, const TArguments& args) {
    if (args.size() == 1 && args[0].IsText) {
        AppendDate(target, key, IsoMilliseconds(args[0].Text));
    } else if (AreNumbers(args, 1)) {
        AppendDate(target, key, IntegerIn(args[0].Text, INT64_MIN, INT64_MAX, "a number of milliseconds"));
    } else if (AreNumbers(args, 3)) {
        const std::string triple = args[0].Text + "," + args[1].Text + "," + args[2].Text;
        AppendDate(target, key, ParseDateTriple(triple).ToUnixMilliseconds());
    } else {
        Refuse("takes a date text, milliseconds, or year, month (1 to 12) and day");
    }
}

void BuildNumberInt(bson_t* target, std::string_view key, const TArguments& args) {
    const auto value = IntegerIn(Only(args, false, "takes one integer"), INT32_MIN, INT32_MAX, "a 32-bit integer");
    Check(bson_append_int32(target, key.data(), Length(key), static_cast<std::int32_t>(value)));
}

void BuildNumberLong(bson_t* target, std::string_view key, const TArguments& args) {
    const auto value = IntegerIn(Only(args, false, "takes one integer"), INT64_MIN, INT64_MAX, "a 64-bit integer");
    Check(bson_append_int64(target, key.data(), Length(key), value));
}

void BuildNumberDecimal(bson_t* target, std::string_view key, const TArguments& args) {
    const bson_decimal128_t value = DecimalFromText(Only(args, false, "takes one number text"));
    Check(bson_append_decimal128(target, key.data(), Length(key), &value));
}

void BuildObjectId(bson_t* target, std::string_view key, const TArguments& args) {
    bson_oid_t oid;
    if (args.empty()) {
        bson_oid_init(&oid, nullptr);
    } else {
        oid = OidFromHex(Only(args, true, "takes 24 hexadecimal digits in quotes"));
    }
    Check(bson_append_oid(target, key.data(), Length(key), &oid));
}

void BuildTimestamp(bson_t* target, std::string_view key, const TArguments& args) {
    if (!AreNumbers(args, 2)) {
        Refuse("takes seconds and an increment");
    }
    const auto seconds = IntegerIn(args[0].Text, 0, UINT32_MAX, "a 32-bit unsigned integer");
    const auto increment = IntegerIn(args[1].Text, 0, UINT32_MAX, "a 32-bit unsigned integer");
    Check(bson_append_timestamp(target, key.data(), Length(key), static_cast<uint32_t>(seconds),
                                static_cast<uint32_t>(increment)));
}

std::int64_t Subtype(const TArguments& args) {
    if (args.size() != 2 || args[0].IsText || !args[1].IsText) {
        Refuse("takes a subtype and a text");
    }
    return IntegerIn(args[0].Text, 0, 255, "a binary subtype (0 to 255)");
}

void BuildBinData(bson_t* target, std::string_view key, const TArguments& args) {
    AppendBase64(target, key, Subtype(args), args[1].Text);
}

void BuildHexData(bson_t* target, std::string_view key, const TArguments& args) {
    const std::int64_t subtype = Subtype(args);
    const auto bytes = HexBytes(args[1].Text);
    if (!bytes) {
        Refuse(Quoted(args[1].Text) + " is not hexadecimal");
    }
    AppendBinary(target, key, subtype, *bytes);
}

void BuildUuid(bson_t* target, std::string_view key, const TArguments& args) {
    AppendBinary(target, key, BSON_SUBTYPE_UUID, UuidBytes(Only(args, true, "takes one UUID text")));
}

using TBuild = void (*)(bson_t*, std::string_view, const TArguments&);

struct TConstructor {
    std::string_view Name;
    TBuild Build;
};

constexpr std::array kConstructors = {
    TConstructor{"ISODate", BuildIsoDate},         TConstructor{"Date", BuildDate},
    TConstructor{"NumberInt", BuildNumberInt},     TConstructor{"NumberLong", BuildNumberLong},
    TConstructor{"NumberDecimal", BuildNumberDecimal}, TConstructor{"ObjectId", BuildObjectId},
    TConstructor{"Timestamp", BuildTimestamp},     TConstructor{"BinData", BuildBinData},
    TConstructor{"HexData", BuildHexData},         TConstructor{"UUID", BuildUuid},
};

// --- Extended JSON wrappers -----------------------------------------------

bool HasKeys(const TBsonDocument& document, std::initializer_list<std::string_view> keys) {
    const std::vector<std::string> actual = document.Keys();
    return std::equal(actual.begin(), actual.end(), keys.begin(), keys.end());
}

bool Holds(const TBsonDocument& wrapper, std::string_view marker, TBsonType type) {
    return wrapper.Count() == 1 && wrapper.TypeOf(marker) == type;
}

bool FromOid(bson_t* target, std::string_view key, const TBsonDocument& wrapper) {
    if (!Holds(wrapper, "$oid", TBsonType::Utf8)) {
        return false;
    }
    const bson_oid_t oid = OidFromHex(wrapper.GetString("$oid"));
    Check(bson_append_oid(target, key.data(), Length(key), &oid));
    return true;
}

bool FromDate(bson_t* target, std::string_view key, const TBsonDocument& wrapper) {
    if (Holds(wrapper, "$date", TBsonType::Utf8)) {
        AppendDate(target, key, IsoMilliseconds(wrapper.GetString("$date")));
    } else if (Holds(wrapper, "$date", TBsonType::Int32) || Holds(wrapper, "$date", TBsonType::Int64)) {
        AppendDate(target, key, wrapper.GetInt64("$date"));
    } else {
        return false;
    }
    return true;
}

bool FromNumberInt(bson_t* target, std::string_view key, const TBsonDocument& wrapper) {
    if (!Holds(wrapper, "$numberInt", TBsonType::Utf8)) {
        return false;
    }
    const auto value = IntegerIn(wrapper.GetString("$numberInt"), INT32_MIN, INT32_MAX, "a 32-bit integer");
    Check(bson_append_int32(target, key.data(), Length(key), static_cast<std::int32_t>(value)));
    return true;
}

bool FromNumberLong(bson_t* target, std::string_view key, const TBsonDocument& wrapper) {
    if (!Holds(wrapper, "$numberLong", TBsonType::Utf8)) {
        return false;
    }
    const auto value = IntegerIn(wrapper.GetString("$numberLong"), INT64_MIN, INT64_MAX, "a 64-bit integer");
    Check(bson_append_int64(target, key.data(), Length(key), value));
    return true;
}

double DoubleFromText(const std::string& text) {
    if (text == "NaN" || text == "Infinity" || text == "-Infinity") {
        return text == "NaN" ? std::numeric_limits<double>::quiet_NaN()
                             : (text[0] == '-' ? -1 : 1) * std::numeric_limits<double>::infinity();
    }
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        Refuse(Quoted(text) + " is not a double");
    }
    return value;
}

bool FromNumberDouble(bson_t* target, std::string_view key, const TBsonDocument& wrapper) {
    if (!Holds(wrapper, "$numberDouble", TBsonType::Utf8)) {
        return false;
    }
    Check(bson_append_double(target, key.data(), Length(key), DoubleFromText(wrapper.GetString("$numberDouble"))));
    return true;
}

bool FromNumberDecimal(bson_t* target, std::string_view key, const TBsonDocument& wrapper) {
    if (!Holds(wrapper, "$numberDecimal", TBsonType::Utf8)) {
        return false;
    }
    const bson_decimal128_t value = DecimalFromText(wrapper.GetString("$numberDecimal"));
    Check(bson_append_decimal128(target, key.data(), Length(key), &value));
    return true;
}

std::int64_t HexSubtype(const std::string& text) {
    const auto bytes = HexBytes(text.size() == 1 ? "0" + text : text);
    if (!bytes || bytes->size() != 1) {
        Refuse(Quoted(text) + " is not a binary subtype of one or two hexadecimal digits");
    }
    return (*bytes)[0];
}

// {"$binary": {"base64": ..., "subType": "hh"}}, or the older
// {"$binary": "...", "$type": "hh"}.
bool FromBinary(bson_t* target, std::string_view key, const TBsonDocument& wrapper) {
    if (HasKeys(wrapper, {"$binary", "$type"}) && wrapper.TypeOf("$binary") == TBsonType::Utf8 &&
        wrapper.TypeOf("$type") == TBsonType::Utf8) {
        AppendBase64(target, key, HexSubtype(wrapper.GetString("$type")), wrapper.GetString("$binary"));
        return true;
    }
    if (!Holds(wrapper, "$binary", TBsonType::Document)) {
        return false;
    }
    const TBsonDocument inner = wrapper.GetDocument("$binary");
    if (!HasKeys(inner, {"base64", "subType"}) || inner.TypeOf("base64") != TBsonType::Utf8 ||
        inner.TypeOf("subType") != TBsonType::Utf8) {
        return false;
    }
    AppendBase64(target, key, HexSubtype(inner.GetString("subType")), inner.GetString("base64"));
    return true;
}

bool FromUuid(bson_t* target, std::string_view key, const TBsonDocument& wrapper) {
    if (!Holds(wrapper, "$uuid", TBsonType::Utf8)) {
        return false;
    }
    AppendBinary(target, key, BSON_SUBTYPE_UUID, UuidBytes(wrapper.GetString("$uuid")));
    return true;
}

bool IsInteger(const TBsonDocument& document, std::string_view key) {
    const TBsonType type = document.TypeOf(key);
    return type == TBsonType::Int32 || type == TBsonType::Int64;
}

bool FromTimestamp(bson_t* target, std::string_view key, const TBsonDocument& wrapper) {
    if (!Holds(wrapper, "$timestamp", TBsonType::Document)) {
        return false;
    }
    const TBsonDocument inner = wrapper.GetDocument("$timestamp");
    if (!HasKeys(inner, {"t", "i"}) || !IsInteger(inner, "t") || !IsInteger(inner, "i")) {
        return false;
    }
    const auto seconds = inner.GetInt64("t");
    const auto increment = inner.GetInt64("i");
    if (seconds < 0 || seconds > UINT32_MAX || increment < 0 || increment > UINT32_MAX) {
        Refuse("timestamp parts must be 32-bit unsigned integers");
    }
    Check(bson_append_timestamp(target, key.data(), Length(key), static_cast<uint32_t>(seconds),
                                static_cast<uint32_t>(increment)));
    return true;
}

bool FromRegularExpression(bson_t* target, std::string_view key, const TBsonDocument& wrapper) {
    if (!Holds(wrapper, "$regularExpression", TBsonType::Document)) {
        return false;
    }
    const TBsonDocument inner = wrapper.GetDocument("$regularExpression");
    if (!HasKeys(inner, {"pattern", "options"}) || inner.TypeOf("pattern") != TBsonType::Utf8 ||
        inner.TypeOf("options") != TBsonType::Utf8) {
        return false;
    }
    const std::string pattern = inner.GetString("pattern");
    const std::string options = inner.GetString("options");
    WholeCString(options, "Regular expression options");
    Check(bson_append_regex(target, key.data(), Length(key), WholeCString(pattern, "A regular expression pattern"),
                            BsonRegexOptions(options).c_str()));
    return true;
}

bool FromMinKey(bson_t* target, std::string_view key, const TBsonDocument& wrapper) {
    if (!Holds(wrapper, "$minKey", TBsonType::Int32) || wrapper.GetInt64("$minKey") != 1) {
        return false;
    }
    Check(bson_append_minkey(target, key.data(), Length(key)));
    return true;
}

bool FromMaxKey(bson_t* target, std::string_view key, const TBsonDocument& wrapper) {
    if (!Holds(wrapper, "$maxKey", TBsonType::Int32) || wrapper.GetInt64("$maxKey") != 1) {
        return false;
    }
    Check(bson_append_maxkey(target, key.data(), Length(key)));
    return true;
}

bool FromUndefined(bson_t* target, std::string_view key, const TBsonDocument& wrapper) {
    if (!Holds(wrapper, "$undefined", TBsonType::Bool) || !wrapper.GetBool("$undefined")) {
        return false;
    }
    Check(bson_append_undefined(target, key.data(), Length(key)));
    return true;
}

bool FromSymbol(bson_t* target, std::string_view key, const TBsonDocument& wrapper) {
    if (!Holds(wrapper, "$symbol", TBsonType::Utf8)) {
        return false;
    }
    const std::string symbol = wrapper.GetString("$symbol");
    Check(bson_append_symbol(target, key.data(), Length(key), symbol.data(), Length(symbol)));
    return true;
}

bool FromCode(bson_t* target, std::string_view key, const TBsonDocument& wrapper) {
    if (Holds(wrapper, "$code", TBsonType::Utf8)) {
        const std::string code = wrapper.GetString("$code");
        Check(bson_append_code(target, key.data(), Length(key), WholeCString(code, "Code")));
        return true;
    }
    if (!HasKeys(wrapper, {"$code", "$scope"}) || wrapper.TypeOf("$code") != TBsonType::Utf8 ||
        wrapper.TypeOf("$scope") != TBsonType::Document) {
        return false;
    }
    const TBsonDocument scope = wrapper.GetDocument("$scope");
    const std::string code = wrapper.GetString("$code");
    Check(bson_append_code_with_scope(target, key.data(), Length(key), WholeCString(code, "Code"),
                                      TBsonAccess::Raw(scope)));
    return true;
}

bool FromDbPointer(bson_t* target, std::string_view key, const TBsonDocument& wrapper) {
    if (!Holds(wrapper, "$dbPointer", TBsonType::Document)) {
        return false;
    }
    const TBsonDocument inner = wrapper.GetDocument("$dbPointer");
    bson_iter_t id;
    if (!HasKeys(inner, {"$ref", "$id"}) || inner.TypeOf("$ref") != TBsonType::Utf8 ||
        !bson_iter_init_find(&id, TBsonAccess::Raw(inner), "$id") || !BSON_ITER_HOLDS_OID(&id)) {
        return false;
    }
    const std::string collection = inner.GetString("$ref");
    Check(bson_append_dbpointer(target, key.data(), Length(key),
                                WholeCString(collection, "A collection name ($ref)"), bson_iter_oid(&id)));
    return true;
}

using TConvert = bool (*)(bson_t*, std::string_view, const TBsonDocument&);

struct TMarker {
    std::string_view Name;
    TConvert Convert;
};

constexpr std::array kMarkers = {
    TMarker{"$oid", FromOid},
    TMarker{"$date", FromDate},
    TMarker{"$numberInt", FromNumberInt},
    TMarker{"$numberLong", FromNumberLong},
    TMarker{"$numberDouble", FromNumberDouble},
    TMarker{"$numberDecimal", FromNumberDecimal},
    TMarker{"$binary", FromBinary},
    TMarker{"$uuid", FromUuid},
    TMarker{"$timestamp", FromTimestamp},
    TMarker{"$regularExpression", FromRegularExpression},
    TMarker{"$minKey", FromMinKey},
    TMarker{"$maxKey", FromMaxKey},
    TMarker{"$undefined", FromUndefined},
    TMarker{"$symbol", FromSymbol},
    TMarker{"$code", FromCode},
    TMarker{"$dbPointer", FromDbPointer},
};

}  // namespace

std::string BsonRegexOptions(std::string_view written) {
    constexpr std::string_view kOptions = "ilmsux";
    for (const char c : written) {
        if (kOptions.find(c) == std::string_view::npos) {
            Refuse(Quoted(std::string(1, c)) + " is not a regular expression option (i, l, m, s, u or x)");
        }
    }
    std::string options(written);
    std::sort(options.begin(), options.end());
    options.erase(std::unique(options.begin(), options.end()), options.end());
    return options;
}

void TShellJsonReader::ReadConstructor(bson_t* target, std::string_view key, std::string_view name, std::size_t at) {
    const auto* constructor = std::find_if(kConstructors.begin(), kConstructors.end(),
                                           [&](const TConstructor& c) { return c.Name == name; });
    if (constructor == kConstructors.end()) {
        FailAt(at, "unknown word '" + std::string(name) + "'");
    }
    SkipBlanks();
    Expect('(', "expected '(' after " + std::string(name));
    const TArguments args = ReadArguments();
    try {
        constructor->Build(target, key, args);
    } catch (const EStilbrook& error) {
        FailAt(at, std::string(name) + " " + error.what());
    }
}

std::vector<TShellJsonReader::TArgument> TShellJsonReader::ReadArguments() {
    std::vector<TArgument> args;
    SkipBlanks();
    while (!AtChar(')')) {
        TArgument arg;
        if (AtChar('"') || AtChar('\'')) {
            arg.IsText = true;
            arg.Text = ReadString();
        } else if (pos_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) ||
                                           AtChar('-') || AtChar('+') || AtChar('.'))) {
            arg.Text = ReadNumberText();
        } else {
            Fail("expected a text or a number as argument");
        }
        args.push_back(std::move(arg));
        SkipBlanks();
        if (!AtChar(')')) {
            Expect(',', "expected ',' or ')' after an argument");
            SkipBlanks();
        }
    }
    ++pos_;
    return args;
}

bool TShellJsonReader::AppendExtended(bson_t* target, std::string_view key, const TBsonDocument& wrapper,
                                      std::size_t at) {
    const std::string first = wrapper.Keys().front();
    const auto* marker =
        std::find_if(kMarkers.begin(), kMarkers.end(), [&](const TMarker& m) { return m.Name == first; });
    if (marker == kMarkers.end()) {
        return false;
    }
    try {
        return marker->Convert(target, key, wrapper);
    } catch (const EStilbrook& error) {
        FailAt(at, first + ": " + error.what());
    }
}

}  // namespace stilbrook
