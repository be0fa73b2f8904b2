/*
 * Checks date and clock fields and converts them to Unix milliseconds, to fractional days or to
 * text. Encode is where the ranges are checked; the fields are public, and the conversions use
 * them as they find them. Both numeric conversions count days with DaysFromCivil and differ in the
 * epoch they subtract.
 */
#include "parsing/DateTimeValue.h"

#include <cstdio>
#include <ostream>

#include "parsing/ConvertError.h"

namespace stilbrook {

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
// Days from 0000-03-01 to 1970-01-01 and to 1899-12-30 in the proleptic
// Gregorian calendar, as DaysFromCivil counts them.
constexpr std::int64_t kUnixEpochDays = 719'468;
constexpr std::int64_t kDateTimeEpochDays = kUnixEpochDays - 25'569;

// Days since 0000-03-01 (H. Hinnant's algorithm; the year starts in March so
// that the leap day falls at its end).
std::int64_t DaysFromCivil(int year, int month, int day) {
    // January and February belong to the year before, so January of year 1 gives y = 0. From year
    // 1 on y is not negative, which the truncating division below relies on.
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = y / 400;
    const std::int64_t yearOfEra = y - era * 400;
    // The fraction gives the days before a month counted from March: April (1) gives 31, May (2)
    // gives 61.
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // Every 400-year era has 146,097 days. For 1970-01-01 the era is 4 and dayOfEra 135,080, which
    // adds up to kUnixEpochDays.
    return era * 146'097 + dayOfEra;
}

std::string DateText(int year, int month, int day) {
    return "year " + std::to_string(year) + ", month " + std::to_string(month) + ", day " +
           std::to_string(day);
}

std::string TimeText(int hour, int minute, int second, int nanosecond) {
    return "hour " + std::to_string(hour) + ", minute " + std::to_string(minute) + ", second " +
           std::to_string(second) + ", nanosecond " + std::to_string(nanosecond);
}

}  // namespace

bool TDateTimeValue::IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int TDateTimeValue::DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table unchecked, so callers must pass 1 to 12.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

TDateTimeValue TDateTimeValue::Encode(int year, int month, int day, int hour, int minute,
                                      int second, int nanosecond) {
    // The month is tested before DaysInMonth is called, and the short-circuit keeps a bad month
    // away from its table.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month)) {
        throw EConvertError("Invalid argument to date encode: " + DateText(year, month, day));
    }
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        nanosecond < 0 || nanosecond > 999'999'999) {
        throw EConvertError("Invalid argument to time encode: " +
                            TimeText(hour, minute, second, nanosecond));
    }
    return TDateTimeValue{year, month, day, hour, minute, second, nanosecond};
}

std::int64_t TDateTimeValue::ToUnixMilliseconds() const {
    const std::int64_t days = DaysFromCivil(Year, Month, Day) - kUnixEpochDays;
    const std::int64_t clock =
        ((Hour * 60LL + Minute) * 60LL + Second) * 1000LL + Nanosecond / 1'000'000;
    return days * kMillisecondsPerDay + clock;
}

double TDateTimeValue::ToDateTime() const {
    const double days = static_cast<double>(DaysFromCivil(Year, Month, Day) - kDateTimeEpochDays);
    const double clock =
        (((Hour * 60.0 + Minute) * 60.0 + Second) * 1000.0 + Nanosecond / 1'000'000) /
        static_cast<double>(kMillisecondsPerDay);
    // For 1899-12-29 06:00 days is -1 and clock 0.25, which gives -1.25.
    return days < 0 ? days - clock : days + clock;
}

std::string TDateTimeValue::ToString() const {
    // Fields within Encode's ranges need 29 characters and the terminator; snprintf cuts off
    // anything beyond the buffer.
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%09d", Year, Month, Day, Hour,
                  Minute, Second, Nanosecond);
    return text;
}

std::ostream& operator<<(std::ostream& out, const TDateTimeValue& value) {
    return out << value.ToString();
}

}  // namespace stilbrook
