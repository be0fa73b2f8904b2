/*
 * Reads strictly written dates: ISO text, the same text inside ISODate("..."), or year, month and
 * day separated by commas. For ISO text one scanner moves left to right, and ReadDate, ReadTime
 * and ReadOffset each continue where the one before stopped. They check the written form, and
 * TDateTimeValue::Encode then checks the date and clock ranges. Refusals are raised as
 * EConvertError, which ParseIsoDateText catches once to add the whole value to the message.
 */
#include "parsing/ShellDateText.h"

#include <cstdint>
#include <string>

#include "parsing/ConvertError.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

constexpr std::string_view kIsoDateOpening = "ISODate(\"";
constexpr std::string_view kIsoDateClosing = "\")";
// The zones in use reach +14:00 (Kiribati) and -12:00; past fourteen hours an
// offset is a typing error, not a place.
constexpr int kMaxOffsetMinutes = 14 * 60;
constexpr int kFractionDigits = 9;

[[noreturn]] void Refuse(const std::string& problem) { throw EConvertError(problem); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the date text left to right. Every number but the fraction has a
// fixed width, so no field can grow past an int whatever the text holds.
class TIsoScanner {
public:
    explicit TIsoScanner(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ == text_.size(); }
    std::string_view Rest() const { return text_.substr(pos_); }

    // On a mismatch the position stays put, so callers can use this to test for optional parts.
    bool Take(char c) {
        if (AtEnd() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }

    // Exactly `width` digits; nothing is consumed when they are not there.
    bool Number(std::size_t width, int& value) {
        // pos_ never passes the end of the text, so the subtraction can't wrap around.
        if (text_.size() - pos_ < width) return false;
        int read = 0;
        for (std::size_t i = pos_; i < pos_ + width; ++i) {
            if (!IsDigit(text_[i])) return false;
            read = read * 10 + (text_[i] - '0');
        }
        pos_ += width;
        // The result is stored only after all digits were read; a failed call leaves the caller's
        // value alone.
        value = read;
        return true;
    }

    // One digit or more, right-padded to nanoseconds; digits past the ninth
    // are read over and dropped.
    bool Fraction(int& nanoseconds) {
        int value = 0;
        int digits = 0;
        for (; !AtEnd() && IsDigit(text_[pos_]); ++pos_, ++digits) {
            // Nine digits make at most 999,999,999, which fits an int. `digits` goes on counting
            // beyond that, so a longer fraction gets no padding below.
            if (digits < kFractionDigits) value = value * 10 + (text_[pos_] - '0');
        }
        // ".5" reads as 5 and is multiplied by ten eight times, giving 500,000,000.
        for (int padding = digits; padding < kFractionDigits; ++padding) value *= 10;
        nanoseconds = value;
        // A point with no digit after it, as in "05:06:07.", is refused by ReadTime through this
        // result.
        return digits > 0;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

struct TIsoFields {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Nanosecond = 0;
};

// Checks widths and dashes only: month 13 passes here and is refused by Encode.
void ReadDate(TIsoScanner& in, TIsoFields& fields) {
    if (!in.Number(4, fields.Year) || !in.Take('-') || !in.Number(2, fields.Month) || !in.Take('-') ||
        !in.Number(2, fields.Day)) {
        Refuse("the date is not written as yyyy-mm-dd");
    }
}

void ReadTime(TIsoScanner& in, TIsoFields& fields) {
    constexpr const char* kProblem = "the time is not written as hh:mm, hh:mm:ss or hh:mm:ss.fff";
    if (!in.Number(2, fields.Hour) || !in.Take(':') || !in.Number(2, fields.Minute)) Refuse(kProblem);
    // Seconds are optional. In "05:06+01:00" reading stops here and leaves "+01:00" for
    // ReadOffset.
    if (!in.Take(':')) return;
    if (!in.Number(2, fields.Second)) Refuse(kProblem);
    if (in.Take('.') && !in.Fraction(fields.Nanosecond)) Refuse(kProblem);
}

// After the sign: "hh", "hhmm" or "hh:mm", and nothing after.
bool ReadOffsetDigits(TIsoScanner& in, int& hours, int& minutes) {
    if (!in.Number(2, hours)) return false;
    if (in.AtEnd()) return true;
    // The colon may be missing, so the result is ignored: "0130" and "01:30" read alike, while
    // "01:" fails for want of minutes.
    in.Take(':');
    return in.Number(2, minutes) && in.AtEnd();
}

void ReadOffset(TIsoScanner& in, TDateParseResult& result) {
    if (in.AtEnd()) return;
    // Copied before the sign is taken, so that the messages show the offset in full. Anything left
    // after the time lands here, stray characters included.
    const std::string written(in.Rest());
    // The whole rest is compared, so "Z1" is not UTC and is refused below. For a real Z the hours
    // and minutes stay 0.
    const bool utc = written == "Z" || written == "z";
    const bool negative = in.Take('-');
    int hours = 0;
    int minutes = 0;
    if (!utc && ((!negative && !in.Take('+')) || !ReadOffsetDigits(in, hours, minutes))) {
        Refuse("the offset '" + written + "' is not Z, +hh:mm, +hhmm or +hh (or the same with -)");
    }
    // Without this "+01:75" would pass as 135 minutes.
    if (minutes >= 60) Refuse("the offset '" + written + "' has more than 59 minutes");
    const int offset = hours * 60 + minutes;
    // The limit is tested before the sign is applied, so one comparison serves both directions:
    // 14:00 gives 840 and passes, 14:01 gives 841 and doesn't.
    if (offset > kMaxOffsetMinutes) Refuse("the offset '" + written + "' is more than 14 hours from UTC");
    result.HasOffset = true;
    result.OffsetMinutes = negative ? -offset : offset;
}

int StrictInteger(std::string_view text) {
    long long value = 0;
    // The range is checked on the wide value, since the cast below would otherwise change a number
    // that doesn't fit an int.
    if (!TryParseInt64(text, value) || value < INT32_MIN || value > INT32_MAX) {
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    }
    return static_cast<int>(value);
}

}  // namespace

TDateParseResult ParseIsoDate(std::string_view text) {
    TIsoScanner in(text);
    TIsoFields fields;
    ReadDate(in, fields);
    TDateParseResult result;
    // An offset is read only after a time, so "2021-03-04Z" is refused, as is a space in place of
    // the T.
    if (in.Take('T')) {
        ReadTime(in, fields);
        ReadOffset(in, result);
    } else if (!in.AtEnd()) {
        Refuse("unexpected '" + std::string(in.Rest()) + "' after the date");
    }
    // A date alone leaves the clock fields at 0, which means midnight.
    result.Value = TDateTimeValue::Encode(fields.Year, fields.Month, fields.Day, fields.Hour, fields.Minute,
                                          fields.Second, fields.Nanosecond);
    return result;
}

TDateParseResult ParseIsoDateText(std::string_view value) {
    const std::string_view trimmed = TrimView(value);
    // The length test matters because opening and closing can share a quote: ISODate(") has 10
    // characters and passes both other tests, but 10 - 9 - 2 would wrap around below.
    if (trimmed.size() < kIsoDateOpening.size() + kIsoDateClosing.size() ||
        !trimmed.starts_with(kIsoDateOpening) || !trimmed.ends_with(kIsoDateClosing)) {
        Refuse("'" + std::string(value) + "' is not a date written as ISODate(\"...\")");
    }
    const std::string_view inner = trimmed.substr(
        kIsoDateOpening.size(), trimmed.size() - kIsoDateOpening.size() - kIsoDateClosing.size());
    try {
        return ParseIsoDate(inner);
    } catch (const EConvertError& error) {
        Refuse("'" + std::string(value) + "' is not a valid ISODate: " + error.what());
    }
}

TDateTimeValue ParseDateTriple(std::string_view text) {
    const std::size_t first = text.find(',');
    // Without a first comma there is no second, and npos is carried over so that the month and day
    // both become empty.
    const std::size_t second = first == std::string_view::npos ? first : text.find(',', first + 1);
    const std::string_view yearText = text.substr(0, first);
    const std::string_view monthText =
        first == std::string_view::npos ? std::string_view() : text.substr(first + 1, second - first - 1);
    // With one comma, as in "2021,3", the month's length computed from npos is cut by substr to
    // the end of the text, and the day is empty.
    const std::string_view dayText =
        second == std::string_view::npos ? std::string_view() : text.substr(second + 1);
    // The order in which the three arguments are evaluated is not fixed, so with several bad parts
    // any one of them may be named in the error.
    return TDateTimeValue::Encode(StrictInteger(TrimView(yearText)), StrictInteger(TrimView(monthText)),
                                  StrictInteger(TrimView(dayText)));
}

}  // namespace stilbrook
