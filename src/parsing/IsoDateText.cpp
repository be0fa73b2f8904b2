/*
 * Reads fixed-width dates by character position, without a regular expression. ForLayout reduces a
 * layout name to a separator and a fraction length, and Milliseconds then accepts only text of
 * exactly that shape. Whatever doesn't fit, in the layout or in the text, gives an empty optional
 * and no exception.
 */
#include "parsing/IsoDateText.h"

#include "parsing/DateTimeValue.h"
#include "parsing/DigitsValue.h"

namespace stilbrook {

namespace {

constexpr std::string_view kDateLayout = "yyyy-mm-dd";
constexpr std::string_view kClockLayout = "hh24:mi:ss";
/// The fraction lengths the layout catalogue knows.
constexpr int kFractionLengths[] = {1, 2, 3, 6, 7, 9};

/// The number written by `count` digits at `at`; -1 when one is not a digit.
int Digits(std::string_view text, std::size_t at, std::size_t count) {
    // substr throws when `at` lies past the end, so callers check the length first. A sign or a
    // space also counts as a non-digit and gives -1.
    return DigitsValue(text.substr(at, count), -1);
}

int Nanoseconds(std::string_view digits) {
    int value = Digits(digits, 0, digits.size());
    // Pads on the right to nine digits, so "12" becomes 120,000,000. A failed read of -1 skips the
    // loop and is returned unchanged.
    for (std::size_t i = digits.size(); i < 9 && value >= 0; ++i) value *= 10;
    return value;
}

}  // namespace

std::optional<TIsoDateText> TIsoDateText::ForLayout(std::string_view layout) {
    if (!layout.starts_with(kDateLayout)) return std::nullopt;
    std::string_view rest = layout.substr(kDateLayout.size());
    // A date alone has no separator to compare, so the space passed here is never looked at.
    if (rest.empty()) return TIsoDateText(' ', -1);
    const char separator = rest[0];
    rest.remove_prefix(1);
    if ((separator != ' ' && separator != 'T') || !rest.starts_with(kClockLayout)) return std::nullopt;
    rest.remove_prefix(kClockLayout.size());
    if (rest.empty()) return TIsoDateText(separator, 0);
    // A lone "." passes this test, but its length of 0 is not in the list below, so it is refused
    // there, as is ".ffff".
    if (rest[0] != '.' || rest.find_first_not_of('f', 1) != std::string_view::npos) return std::nullopt;
    for (int length : kFractionLengths) {
        if (static_cast<std::size_t>(length) == rest.size() - 1) return TIsoDateText(separator, length);
    }
    return std::nullopt;
}

std::optional<std::int64_t> TIsoDateText::Milliseconds(std::string_view text) const {
    // yyyy-mm-dd hh:mi:ss.f..., with ' ' or 'T' between date and time
    const std::size_t length = fractionDigits_ < 0 ? 10 : 19 + (fractionDigits_ > 0 ? fractionDigits_ + 1 : 0);
    // Three fraction digits need 19 + 1 + 3 = 23 characters. Once the length fits, every fixed
    // position read below lies inside the text.
    if (text.size() != length || text[4] != '-' || text[7] != '-') return std::nullopt;
    const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    // A field that is not all digits arrives as -1 and fails the lower bounds. The month must be
    // checked before DaysInMonth uses it as an index.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > TDateTimeValue::DaysInMonth(year, month)) {
        return std::nullopt;
    }
    TDateTimeValue value{year, month, day, 0, 0, 0, 0};
    if (fractionDigits_ >= 0) {
        if (text[10] != separator_ || text[13] != ':' || text[16] != ':') return std::nullopt;
        value.Hour = Digits(text, 11, 2);
        value.Minute = Digits(text, 14, 2);
        value.Second = Digits(text, 17, 2);
        if (value.Hour < 0 || value.Hour > 23 || value.Minute < 0 || value.Minute > 59 || value.Second < 0 ||
            value.Second > 59) {
            return std::nullopt;
        }
    }
    if (fractionDigits_ > 0) {
        if (text[19] != '.') return std::nullopt;
        value.Nanosecond = Nanoseconds(text.substr(20));
        if (value.Nanosecond < 0) return std::nullopt;
    }
    return value.ToUnixMilliseconds();
}

}  // namespace stilbrook
