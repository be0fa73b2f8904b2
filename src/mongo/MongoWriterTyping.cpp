// How TMongoWriter turns one text value into a typed BSON value: by the
// column's source kind when the reader told it, else by the text, and in
// either case only into something that holds the same value.
#include <charconv>
#include <utility>

#include "mongo/MongoValueText.h"
#include "mongo/MongoWriter.h"
#include "parsing/DateFormatParser.h"
#include "parsing/ShellDateText.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

/// A layout names a date for the writer only when it has a full date with
/// dashes and a "T" (from the separator, "TZR" or "UTC").
bool IsDateLayout(const std::string& layout) {
    for (const char* part : {"yy", "dd", "-", "T"}) {
        if (layout.find(part) == std::string::npos) return false;
    }
    return true;
}

/// `text` is `word` + "(" + something without ")" + ")", and nothing more.
bool IsWholeWrapper(std::string_view text, std::string_view word) {
    return text.size() > word.size() + 1 && text.starts_with(word) && text[word.size()] == '(' &&
           text.find(')') == text.size() - 1;
}

/// The integer's own text is the text it was read from: no plus sign,
/// leading zeros or blanks that the number would drop. (`text` already reads
/// strictly as an integer, so only its start needs a look.)
bool PrintsBack(std::int64_t, std::string_view text) {
    std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return false;
    return digits.front() != '0' || (digits.size() == 1 && digits.size() == text.size());
}

/// The shortest text of the double, with the given decimal separator.
std::string_view ShortestText(double number, char decimalSeparator, char (&buffer)[64],
                              std::chars_format format = std::chars_format::general) {
    auto end = std::to_chars(buffer, buffer + sizeof buffer, number, format).ptr;
    for (char* c = buffer; c != end; ++c) {
        if (*c == '.') *c = decimalSeparator;
    }
    return {buffer, static_cast<std::size_t>(end - buffer)};
}

bool PrintsBack(double number, std::string_view text, char decimalSeparator) {
    char buffer[64];
    return ShortestText(number, decimalSeparator, buffer) == text;
}

/// A plain decimal number ("-0012.3400") in its shortest form ("-12.34"),
/// "." as separator; empty when it is not one.
std::string_view CanonicalDecimal(std::string_view text, char decimalSeparator, char (&buffer)[64]) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    std::size_t point = text.find(decimalSeparator);
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    if (whole.empty() || whole.size() + fraction.size() + 3 > sizeof buffer) return {};
    for (char c : whole) if (c < '0' || c > '9') return {};
    for (char c : fraction) if (c < '0' || c > '9') return {};
    bool zero = whole == "0" && fraction.empty();
    std::size_t length = 0;
    if (negative && !zero) buffer[length++] = '-';
    for (char c : whole) buffer[length++] = c;
    if (!fraction.empty()) {
        buffer[length++] = '.';
        for (char c : fraction) buffer[length++] = c;
    }
    return {buffer, length};
}

}  // namespace

/// While a dotted field's value is typed, the writer's document is the
/// embedded document the field lives in.
class TMongoWriter::TNestScope {
public:
    TNestScope(TMongoWriter& writer, int nest) : writer_(writer), nest_(nest) { Swap(); }
    ~TNestScope() { Swap(); }
    TNestScope(const TNestScope&) = delete;
    TNestScope& operator=(const TNestScope&) = delete;

private:
    void Swap() {
        if (nest_ >= 0) std::swap(writer_.document_, writer_.nests_[static_cast<std::size_t>(nest_)].Document);
    }
    TMongoWriter& writer_;
    int nest_;
};

TMongoWriter::Column& TMongoWriter::ColumnAt(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= columns_.size()) {
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    }
    return columns_[static_cast<std::size_t>(index)];
}

void TMongoWriter::SetNull(int index) {
    Column& column = ColumnAt(index);
    TNestScope nest(*this, column.Nest);
    document_.AppendNull(column.Key);
}

void TMongoWriter::SetValue(int index, std::string_view value) {
    Column& column = ColumnAt(index);
    TNestScope nest(*this, column.Nest);
    if (value.empty()) {
        // '' is not NULL. Whatever the field's kind, the empty text is
        // stored as it is: read as a number or a date it would change.
        if (column.Source == TColumnKind::Binary) {
            SetBinary(column.Key, value);
        } else {
            document_.AppendUtf8(column.Key, value);
        }
        return;
    }
    // A text key is stored as it is, whatever it looks like: a kind guessed
    // from the first value a run sees could differ from run to run, and the
    // next run's row would then miss its document.
    if (column.IsKey && (column.Source == TColumnKind::Text || column.Source == TColumnKind::Unknown)) {
        document_.AppendUtf8(column.Key, value);
        return;
    }
    if (SetBySource(column, value)) return;
    if (column.Source != TColumnKind::DateTime && SetExplicitValue(column.Key, value)) return;
    SetByKind(column.Key, *column.Kind, value);
}

bool TMongoWriter::SetBySource(const Column& column, std::string_view value) {
    const std::string& key = column.Key;
    std::int64_t integer = 0;
    double number = 0;
    bool flag = false;
    switch (column.Source) {
        case TColumnKind::Integer:
            if (!TMongoValueText::TryStrictInt64(value, integer)) return SetText(key, value);
            document_.AppendInt64(key, integer);
            return true;
        case TColumnKind::Bit:
            if (!TMongoValueText::TryBool(value, flag)) return SetText(key, value);
            document_.AppendBool(key, flag);
            return true;
        case TColumnKind::Float:
            if (!TMongoValueText::TryFloat(value, decimalSeparator_, number)) return SetText(key, value);
            document_.AppendDouble(key, number);
            return true;
        case TColumnKind::Decimal: SetDecimal(key, value); return true;
        case TColumnKind::Binary: SetBinary(key, value); return true;
        case TColumnKind::Guid:
            if (auto guid = TMongoValueText::BracedGuid(value)) {
                document_.AppendBinary(key, 4, *guid);
                return true;
            }
            return SetText(key, value);
        case TColumnKind::Time: return SetText(key, value);
        default: return false;  // by the text, below
    }
}

bool TMongoWriter::SetText(const std::string& key, std::string_view value) {
    document_.AppendUtf8(key, value);
    return true;
}

void TMongoWriter::SetDecimal(const std::string& key, std::string_view value) {
    double number = 0;
    bool isDouble = TMongoValueText::TryFloat(value, decimalSeparator_, number);
    char canonical[64];
    std::string_view exact = CanonicalDecimal(value, decimalSeparator_, canonical);
    if (decimalAs_ == TConfigSettings::TDecimalAs::Double || exact.empty()) {
        isDouble ? document_.AppendDouble(key, number) : document_.AppendUtf8(key, value);
        return;
    }
    if (decimalAs_ == TConfigSettings::TDecimalAs::Auto && isDouble) {
        // A double serves when it holds the very number: its shortest fixed
        // text is the decimal's own.
        char shortest[64];
        if (CanonicalDecimal(ShortestText(number, '.', shortest, std::chars_format::fixed), '.', shortest) == exact) {
            document_.AppendDouble(key, number);
            return;
        }
    }
    // Decimal128 keeps the scale as written ("1.50"), so the text goes in
    // whole, with "." as its separator. Beyond its 34 digits the text itself
    // is the only lossless form.
    char written[64];
    std::string_view decimal = exact;
    if (value.size() < sizeof written) {
        for (std::size_t i = 0; i < value.size(); ++i) written[i] = value[i] == decimalSeparator_ ? '.' : value[i];
        decimal = std::string_view(written, value.size());
    }
    if (!document_.TryAppendDecimal128(key, decimal)) document_.AppendUtf8(key, value);
}

void TMongoWriter::SetBinary(const std::string& key, std::string_view value) {
    // The hex text of the bytes is kept as text, never read as a number.
    if (!binaryAsBytes_ || value.size() % 2 != 0) {
        document_.AppendUtf8(key, value);
        return;
    }
    bytes_.clear();
    for (std::size_t i = 0; i < value.size(); i += 2) {
        int high = HexDigitValue(value[i]);
        int low = HexDigitValue(value[i + 1]);
        if (high < 0 || low < 0) {
            document_.AppendUtf8(key, value);
            return;
        }
        bytes_.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    document_.AppendBinary(key, 0, bytes_);
}

bool TMongoWriter::SetExplicitValue(const std::string& key, std::string_view value) {
    if (value.front() == '{' && value.back() == '}') {
        if (auto guid = TMongoValueText::BracedGuid(value)) {
            document_.AppendBinary(key, 4, *guid);
        } else {
            document_.AppendDocument(key, TBsonDocument::FromJson(value));
            parsedParts_ = true;
        }
        return true;
    }
    if (value.front() == '[' && value.back() == ']') {
        SetJsonArray(key, value);
        return true;
    }
    // A wrapper counts only as the whole text: "NumberLong(5) and more" is text.
    if (IsWholeWrapper(value, "NumberInt")) {
        document_.AppendInt32(key, TMongoValueText::StrictInt32(TMongoValueText::Inner(value)));
        return true;
    }
    if (IsWholeWrapper(value, "NumberLong")) {
        document_.AppendInt64(key, TMongoValueText::StrictInt64(TMongoValueText::Inner(value)));
        return true;
    }
    if (IsWholeWrapper(value, "ISODate")) {
        document_.AppendDateTime(key, ParseIsoDateText(value).ToUnixMilliseconds());
        return true;
    }
    if (auto objectId = TMongoValueText::ObjectIdHex(value)) {
        document_.AppendObjectIdFromHex(key, *objectId);
        return true;
    }
    return false;
}

void TMongoWriter::SetJsonArray(const std::string& key, std::string_view value) {
    // The array is read as the one member of a wrapper object, so text that
    // closes the array early and adds members of its own is refused.
    std::string wrapper = "{\"v\":";
    wrapper.append(value);
    wrapper += "}";
    TBsonDocument parsed = TBsonDocument::FromJson(wrapper);
    if (parsed.Count() != 1 || parsed.TypeOf("v") != TBsonType::Array) {
        throw EStilbrook("Not a JSON array: " + std::string(value));
    }
    document_.AppendArray(key, parsed.GetArray("v"));
    parsedParts_ = true;
}

void TMongoWriter::Classify(FieldKind& kind, std::string_view value) {
    if (!kind.DateKnown) {
        std::string layout = dateParser_->DetectFormat(value);
        kind.DateLayout = IsDateLayout(layout) ? layout : "";
        kind.IsoDate = TIsoDateText::ForLayout(kind.DateLayout);
        kind.DateKnown = true;
    }
    if (kind.Number != NumberKind::Unknown) return;
    // Only a text that the number gives back exactly makes a number field:
    // "007", "1.50" or "1e3" would not come back as written.
    std::int64_t integer = 0;
    double number = 0;
    bool flag = false;
    if (TMongoValueText::TryStrictInt64(value, integer) && PrintsBack(integer, value)) {
        kind.Number = NumberKind::Int64;
    } else if (TMongoValueText::TryFloat(value, decimalSeparator_, number) &&
               PrintsBack(number, value, decimalSeparator_)) {
        kind.Number = NumberKind::Float;
    } else if (TMongoValueText::TryBool(value, flag)) {
        kind.Number = NumberKind::Bool;
    } else {
        kind.Number = NumberKind::NotNumber;
    }
}

void TMongoWriter::SetByKind(const std::string& key, FieldKind& kind, std::string_view value) {
    Classify(kind, value);
    if (!kind.DateLayout.empty()) {
        if (SetDate(key, kind, value)) return;
    } else if (SetNumber(key, kind.Number, value)) {
        return;
    }
    document_.AppendUtf8(key, value);
}

bool TMongoWriter::SetDate(const std::string& key, const FieldKind& kind, std::string_view value) {
    // Most dates come from date columns, in the form the reader writes them.
    if (kind.IsoDate) {
        if (auto milliseconds = kind.IsoDate->Milliseconds(value)) {
            document_.AppendDateTime(key, *milliseconds);
            return true;
        }
    }
    auto date = dateParser_->TryParseWithFormat(value, kind.DateLayout);
    if (!date) return false;
    document_.AppendDateTime(key, date->ToUnixMilliseconds());
    return true;
}

bool TMongoWriter::SetNumber(const std::string& key, NumberKind kind, std::string_view value) {
    std::int64_t integer = 0;
    double number = 0;
    bool flag = false;
    switch (kind) {
        case NumberKind::Int64:
            if (!TMongoValueText::TryStrictInt64(value, integer) || !PrintsBack(integer, value)) return false;
            document_.AppendInt64(key, integer);
            return true;
        case NumberKind::Float:
            if (!TMongoValueText::TryFloat(value, decimalSeparator_, number) ||
                !PrintsBack(number, value, decimalSeparator_)) {
                return false;
            }
            document_.AppendDouble(key, number);
            return true;
        case NumberKind::Bool:
            // Only the words: a number in a boolean field is not a boolean.
            if (!TMongoValueText::TryBool(value, flag)) return false;
            document_.AppendBool(key, flag);
            return true;
        default:
            return false;
    }
}

}  // namespace stilbrook
