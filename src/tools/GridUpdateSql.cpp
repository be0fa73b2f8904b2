#include "tools/GridUpdateSql.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "sqlserver/DBHelper.h"

namespace stilbrook {

namespace {

using TCell = TResultRowStore::TCell;

constexpr int kMaxScale = 7;

bool SameCell(const TCell& a, const TCell& b) { return a.Null == b.Null && (a.Null || a.Text == b.Text); }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// The bytes of hexadecimal text; nothing when it is not an even run of hex digits.
std::optional<std::string> HexBytes(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = HexDigit(hex[i]);
        int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

/// Reads a run of exactly `count` digits at `at`.
bool Digits(std::string_view text, std::size_t& at, std::size_t count, int& value) {
    if (text.size() - at < count) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        char c = text[at + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    at += count;
    return true;
}

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

/// "yyyy-mm-dd", then optionally 'T' or ' ' and "hh:mi[:ss[.fffffffff]]",
/// as the grid shows dates and people type them; `rest` gets what follows.
std::optional<TQueryTimestamp> ReadTimestamp(std::string_view text, std::string_view& rest) {
    TQueryTimestamp t;
    std::size_t at = 0;
    auto eat = [&](char c) {
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    };
    if (!Digits(text, at, 4, t.Year) || !eat('-') || !Digits(text, at, 2, t.Month) || !eat('-') ||
        !Digits(text, at, 2, t.Day)) {
        return std::nullopt;
    }
    if (t.Year < 1 || t.Month < 1 || t.Month > 12 || t.Day < 1 || t.Day > DaysInMonth(t.Year, t.Month)) {
        return std::nullopt;
    }
    if (at < text.size() && (text[at] == 'T' || (text[at] == ' ' && at + 1 < text.size() &&
                                                  std::isdigit(static_cast<unsigned char>(text[at + 1]))))) {
        ++at;
        if (!Digits(text, at, 2, t.Hour) || !eat(':') || !Digits(text, at, 2, t.Minute)) return std::nullopt;
        if (eat(':')) {
            if (!Digits(text, at, 2, t.Second)) return std::nullopt;
            if (eat('.')) {
                std::uint32_t scale = 100000000;
                std::size_t first = at;
                for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
                    if (at - first >= 9) return std::nullopt;
                    t.Nanoseconds += static_cast<std::uint32_t>(text[at] - '0') * scale;
                    scale /= 10;
                }
                if (at == first) return std::nullopt;
            }
        }
        if (t.Hour > 23 || t.Minute > 59 || t.Second > 59) return std::nullopt;
    }
    rest = text.substr(at);
    return t;
}

/// The fraction digits that show `nanoseconds` whole, at least `scale` and at most 9.
int FractionDigits(std::uint32_t nanoseconds, int scale) {
    int digits = 9;
    while (digits > 0 && nanoseconds % 10 == 0) {
        nanoseconds /= 10;
        --digits;
    }
    return std::max(digits, std::clamp(scale, 0, kMaxScale));
}

/// A datetimeoffset as SQL Server writes it, "yyyy-mm-dd hh:mi:ss[.f] +hh:mi":
/// from the grid's "yyyy-mm-ddThh:mi:ss.fff+hh:mi" or as typed.
std::optional<std::string> OffsetText(std::string_view text, int scale) {
    std::string_view rest;
    std::optional<TQueryTimestamp> t = ReadTimestamp(text, rest);
    if (!t) return std::nullopt;
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    int hours = 0, minutes = 0;
    char sign = '+';
    if (rest == "Z") {
        rest = {};
    } else if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        sign = rest.front();
        std::size_t at = 1;
        if (!Digits(rest, at, 2, hours) || at >= rest.size() || rest[at++] != ':' || !Digits(rest, at, 2, minutes) ||
            at != rest.size() || hours > 14 || minutes > 59) {
            return std::nullopt;
        }
        rest = {};
    }
    if (!rest.empty()) return std::nullopt;
    char head[48];
    std::snprintf(head, sizeof head, "%04d-%02d-%02d %02d:%02d:%02d", t->Year, t->Month, t->Day, t->Hour, t->Minute,
                  t->Second);
    std::string out = head;
    int digits = FractionDigits(t->Nanoseconds, scale);
    if (digits > 0) {
        char fraction[16];
        std::snprintf(fraction, sizeof fraction, ".%09u", static_cast<unsigned>(t->Nanoseconds));
        out.append(fraction, static_cast<std::size_t>(1 + digits));
    }
    char offset[16];
    std::snprintf(offset, sizeof offset, " %c%02d:%02d", sign, hours, minutes);
    return out + offset;
}

/// "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", braces optional, any letter case.
std::optional<std::string> GuidBytes(std::string_view text) {
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
    if (text.size() != 36) return std::nullopt;
    std::string hex;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (text[i] == '-')) return std::nullopt;
        if (!dash) hex += text[i];
    }
    return HexBytes(hex);
}

std::optional<double> ReadDouble(std::string_view text, bool single) {
    double value = 0;
    const char* end = text.data() + text.size();
    if (single) {
        float narrow = 0;
        auto [ptr, error] = std::from_chars(text.data(), end, narrow);
        if (text.empty() || error != std::errc() || ptr != end) return std::nullopt;
        value = narrow;
    } else {
        auto [ptr, error] = std::from_chars(text.data(), end, value);
        if (text.empty() || error != std::errc() || ptr != end) return std::nullopt;
    }
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

/// The type a NULL of the column is bound as.
TQueryParam::Type NullType(const TGridUpdateSql::TColumn& column) {
    using Type = TQueryParam::Type;
    switch (column.Kind) {
        case TColumnKind::Binary: return Type::Binary;
        case TColumnKind::Integer: case TColumnKind::Bit: return Type::Integer;
        case TColumnKind::Float: return Type::Double;
        case TColumnKind::Guid: return Type::Guid;
        case TColumnKind::DateTime:
            if (column.FieldType == "ftDateTime") return Type::Timestamp;
            if (column.FieldType == "ftDate") return Type::Date;
            return Type::Text;
        default: return Type::Text;
    }
}

/// A legacy datetime (and smalldatetime, which the driver names so) is found
/// by a value of its own type: the driver sends every timestamp as
/// datetime2(7), and SQL Server widens a datetime's 1/300 s exactly before
/// comparing, so .003 (really .00333...) would never equal .0030000.
bool IsLegacyDateTime(const TGridUpdateSql::TColumn& column) {
    return column.FieldType == "ftDateTime" && SameText(column.ServerType, "datetime");
}

void AddText(TGridUpdateSql::TStatement& statement, std::string_view text) {
    statement.Sql += text;
    statement.Shown += text;
}

void AddValue(TGridUpdateSql::TStatement& statement, TQueryParam value, const char* castTo = nullptr) {
    if (castTo != nullptr) {
        statement.Sql += std::string("CAST(? AS ") + castTo + ")";
        statement.Shown += "CAST(" + value.Shown() + " AS " + castTo + ")";
    } else {
        statement.Sql += "?";
        statement.Shown += value.Shown();
    }
    statement.Params.push_back(std::move(value));
}

}  // namespace

bool TGridStatement::Keyed() const { return !Sql.empty() && !StartsText("INSERT", Sql); }

TGridUpdateSql::TGridUpdateSql(const TDBHelper& helper, std::string qualifiedTable, std::vector<TColumn> columns,
                               char decimalSeparator)
    : helper_(helper), table_(std::move(qualifiedTable)), columns_(std::move(columns)),
      decimalSeparator_(decimalSeparator) {}

TQueryParam TGridUpdateSql::Value(const TCell& cell, std::size_t index) const {
    const TColumn& column = columns_.at(index);
    if (cell.Null) return TQueryParam::Null(NullType(column));
    const std::string& text = cell.Whole();
    switch (column.Kind) {
        case TColumnKind::Binary: {
            std::string_view hex = text;
            if (StartsText("0x", hex)) hex.remove_prefix(2);
            std::optional<std::string> bytes = HexBytes(hex);
            if (!bytes) throw EStilbrook("'" + text + "' is not a hexadecimal value.");
            return TQueryParam::Binary(std::move(*bytes));
        }
        case TColumnKind::Integer: {
            long long value = 0;
            if (TryParseInt64(text, value)) return TQueryParam::Integer(value);
            break;
        }
        case TColumnKind::Bit: {
            if (SameText(text, "true") || text == "1") return TQueryParam::Integer(1);
            if (SameText(text, "false") || text == "0") return TQueryParam::Integer(0);
            break;
        }
        case TColumnKind::Decimal: return TQueryParam::Text(WithPoint(text));
        case TColumnKind::Float: {
            std::string point = WithPoint(text);
            if (std::optional<double> value = ReadDouble(point, column.FieldType == "ftSingle")) {
                return TQueryParam::Double(*value);
            }
            return TQueryParam::Text(point);
        }
        case TColumnKind::DateTime: {
            if (column.FieldType == "ftTimeStampOffset") {
                std::optional<std::string> offset = OffsetText(text, column.Scale);
                if (offset) return TQueryParam::Text(std::move(*offset));
                break;
            }
            std::string_view rest;
            std::optional<TQueryTimestamp> t = ReadTimestamp(text, rest);
            if (!t || !rest.empty()) break;
            if (column.FieldType == "ftDate") return TQueryParam::Date(*t);
            return TQueryParam::Timestamp(*t, std::min(FractionDigits(t->Nanoseconds, column.Scale), kMaxScale));
        }
        case TColumnKind::Guid:
            if (std::optional<std::string> bytes = GuidBytes(text)) return TQueryParam::Guid(*bytes);
            break;
        default: break;
    }
    return TQueryParam::Text(text);
}

std::string TGridUpdateSql::WithPoint(const std::string& number) const {
    if (decimalSeparator_ == '.') return number;
    return ReplaceAll(number, std::string(1, decimalSeparator_), ".");
}

void TGridUpdateSql::AddKeyCondition(TStatement& statement, const TRow& original) const {
    bool first = true;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (!columns_[i].Key) continue;
        AddText(statement, (first ? "" : " AND ") + helper_.QuoteFieldName(columns_[i].Name));
        first = false;
        if (original[i].Null) {
            AddText(statement, " IS NULL");
            continue;
        }
        AddText(statement, " = ");
        TQueryParam key = Value(original[i], i);
        const bool legacy = IsLegacyDateTime(columns_[i]) && key.GetType() == TQueryParam::Type::Timestamp;
        AddValue(statement, std::move(key), legacy ? "datetime" : nullptr);
    }
}

TGridUpdateSql::TStatement TGridUpdateSql::Update(const TRow& original, const TRow& edited) const {
    TStatement statement;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (SameCell(original[i], edited[i])) continue;
        AddText(statement, (statement.Sql.empty() ? "UPDATE " + table_ + " SET " : std::string(", ")) +
                               helper_.QuoteFieldName(columns_[i].Name) + " = ");
        AddValue(statement, Value(edited[i], i));
    }
    if (statement.Sql.empty()) return {};
    AddText(statement, " WHERE ");
    AddKeyCondition(statement, original);
    return statement;
}

TGridUpdateSql::TStatement TGridUpdateSql::Insert(const TRow& row) const {
    TStatement statement;
    std::vector<std::string> names;
    std::vector<std::size_t> given;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (row[i].Null) continue;
        names.push_back(helper_.QuoteFieldName(columns_[i].Name));
        given.push_back(i);
    }
    if (names.empty()) {
        AddText(statement, "INSERT INTO " + table_ + " DEFAULT VALUES");
        return statement;
    }
    AddText(statement, "INSERT INTO " + table_ + " (" + Join(names, ", ") + ") VALUES (");
    for (std::size_t n = 0; n < given.size(); ++n) {
        if (n > 0) AddText(statement, ", ");
        AddValue(statement, Value(row[given[n]], given[n]));
    }
    AddText(statement, ")");
    return statement;
}

TGridUpdateSql::TStatement TGridUpdateSql::Delete(const TRow& original) const {
    TStatement statement;
    AddText(statement, "DELETE FROM " + table_ + " WHERE ");
    AddKeyCondition(statement, original);
    return statement;
}

}  // namespace stilbrook
