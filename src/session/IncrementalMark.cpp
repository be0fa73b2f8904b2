#include "session/IncrementalMark.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <regex>

#include "platform/Exceptions.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

std::string RowVersionText(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(value));
    return text;
}

std::uint64_t RowVersionValue(std::string_view text) {
    std::string_view digits = text.substr(2);
    std::uint64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    return value;
}

/// The parts of "yyyy-mm-ddThh:mi:ss.fffffff".
struct TDateParts {
    int Year = 1, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
    std::string Fraction = "0000000";
};

std::string DateText(const TDateParts& parts) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.", parts.Year, parts.Month, parts.Day, parts.Hour,
                  parts.Minute, parts.Second);
    return text + parts.Fraction;
}

TDateParts ParseDate(std::string_view text, bool& ok) {
    // The reader's text of datetime, datetime2, smalldatetime and date, and
    // what this class writes.
    static const std::regex kDate(R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,7}))?$)");
    std::cmatch match;
    TDateParts parts;
    ok = std::regex_match(text.begin(), text.end(), match, kDate);
    if (!ok) return parts;
    parts.Year = std::stoi(match[1]);
    parts.Month = std::stoi(match[2]);
    parts.Day = std::stoi(match[3]);
    parts.Hour = std::stoi(match[4]);
    parts.Minute = std::stoi(match[5]);
    parts.Second = std::stoi(match[6]);
    parts.Fraction = match[7].str();
    parts.Fraction.resize(7, '0');
    using namespace std::chrono;
    year_month_day date{year(parts.Year), month(static_cast<unsigned>(parts.Month)),
                        day(static_cast<unsigned>(parts.Day))};
    ok = date.ok() && parts.Year >= 1 && parts.Hour < 24 && parts.Minute < 60 && parts.Second < 60;
    return parts;
}

}  // namespace

std::optional<TIncrementalMark::TKind> TIncrementalMark::KindOf(const std::string& serverType) {
    std::string type = LowerCase(Trim(serverType));
    if (type == "timestamp" || type == "rowversion") return TKind::RowVersion;
    if (type == "datetime" || type == "datetime2" || type == "smalldatetime" || type == "date") return TKind::DateTime;
    if (type == "int" || type == "bigint" || type == "smallint" || type == "tinyint") return TKind::Integer;
    return std::nullopt;
}

TIncrementalMark::TKind TIncrementalMark::KindOfType(const std::string& column, const std::string& serverType) {
    if (std::optional<TKind> kind = KindOf(serverType)) return *kind;
    std::string type = LowerCase(Trim(serverType));
    throw EStilbrook("The incremental column " + column + " is of type " + (type.empty() ? "unknown" : type) +
                     ": it must be a rowversion, a date and time, or an integer column that rises with every "
                     "change.");
}

std::string TIncrementalMark::KindName(TKind kind) {
    switch (kind) {
        case TKind::RowVersion: return "rowversion";
        case TKind::DateTime: return "datetime";
        case TKind::Integer: return "integer";
    }
    return {};
}

TIncrementalMark TIncrementalMark::FromText(TKind kind, std::string_view text) {
    std::string trimmed = Trim(std::string(text));
    auto refuse = [&] {
        return EStilbrook("\"" + trimmed + "\" is no " + KindName(kind) + " value of an incremental column.");
    };
    if (kind == TKind::RowVersion) {
        std::string_view digits = trimmed;
        if (digits.size() > 2 && (digits.substr(0, 2) == "0x" || digits.substr(0, 2) == "0X")) digits.remove_prefix(2);
        std::uint64_t value = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        if (digits.empty() || digits.size() > 16 || error != std::errc() || end != digits.data() + digits.size()) {
            throw refuse();
        }
        return TIncrementalMark(kind, RowVersionText(value));
    }
    if (kind == TKind::DateTime) {
        bool ok = false;
        TDateParts parts = ParseDate(trimmed, ok);
        if (!ok) throw refuse();
        return TIncrementalMark(kind, DateText(parts));
    }
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (trimmed.empty() || error != std::errc() || end != trimmed.data() + trimmed.size()) throw refuse();
    return TIncrementalMark(kind, std::to_string(value));
}

std::string TIncrementalMark::Literal() const {
    // datetime2(7) holds every date and time kind's value whole, and SQL
    // Server compares the others with it exactly.
    if (kind_ == TKind::DateTime) return "CAST('" + text_ + "' AS datetime2(7))";
    return text_;
}

bool TIncrementalMark::Below(const TIncrementalMark& other) const {
    // Rowversions and dates are written at a fixed width: their texts sort
    // as their values do.
    if (kind_ != TKind::Integer) return text_ < other.text_;
    return std::stoll(text_) < std::stoll(other.text_);
}

TIncrementalMark TIncrementalMark::Before() const {
    std::uint64_t value = RowVersionValue(text_);
    return TIncrementalMark(kind_, RowVersionText(value == 0 ? 0 : value - 1));
}

TIncrementalMark TIncrementalMark::SecondsEarlier(int seconds) const {
    using namespace std::chrono;
    bool ok = false;
    TDateParts parts = ParseDate(text_, ok);
    sys_seconds moment = sys_days(year_month_day{year(parts.Year), month(static_cast<unsigned>(parts.Month)),
                                                 day(static_cast<unsigned>(parts.Day))}) +
                         hours(parts.Hour) + minutes(parts.Minute) + std::chrono::seconds(parts.Second);
    sys_seconds earliest = sys_days(year_month_day{year(1), January, day(1)});
    moment = std::max(moment - std::chrono::seconds(seconds), earliest);
    sys_days date = floor<days>(moment);
    year_month_day ymd(date);
    hh_mm_ss<std::chrono::seconds> time(moment - date);
    TDateParts earlier = parts;
    earlier.Year = static_cast<int>(ymd.year());
    earlier.Month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    earlier.Day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    earlier.Hour = static_cast<int>(time.hours().count());
    earlier.Minute = static_cast<int>(time.minutes().count());
    earlier.Second = static_cast<int>(time.seconds().count());
    return TIncrementalMark(kind_, DateText(earlier));
}

}  // namespace stilbrook
