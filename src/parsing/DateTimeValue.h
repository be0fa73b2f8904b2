#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace stilbrook {

/// A calendar date and wall-clock time as a text wrote it, to the nanosecond,
/// with no time zone: whoever needs an instant applies the offset (see
/// TDateParseResult).
struct TDateTimeValue {
    int Year = 1900;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Nanosecond = 0;

    /// Validates every field and raises EConvertError for an impossible
    /// combination (month 13, 30 February, hour 24, year 0).
    static TDateTimeValue Encode(int year, int month, int day, int hour = 0, int minute = 0,
                                 int second = 0, int nanosecond = 0);
    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);

    int Millisecond() const { return Nanosecond / 1'000'000; }
    /// Milliseconds since 1970-01-01 00:00:00, reading the clock time as UTC;
    /// sub-millisecond digits are cut off, not rounded.
    std::int64_t ToUnixMilliseconds() const;
    /// Days since 1899-12-30 with the time as the fraction of a day, the
    /// spreadsheet convention the original tool stored (before 1899-12-30 the
    /// fraction counts away from zero as well).
    double ToDateTime() const;
    /// "2021-03-04 05:06:07.123000000".
    std::string ToString() const;

    friend bool operator==(const TDateTimeValue&, const TDateTimeValue&) = default;
};

std::ostream& operator<<(std::ostream& out, const TDateTimeValue& value);

}  // namespace stilbrook
