/*
 * Checks the date-time value by itself, without layouts or parsing. Encode must refuse impossible
 * fields with an exact message and accept the outermost possible ones. The other tests turn values
 * into Unix milliseconds, into days since the spreadsheet epoch and into text. The parse result
 * appears only to show how an offset changes the milliseconds.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "parsing/ConvertError.h"
#include "parsing/DateParseResult.h"
#include "parsing/DateTimeValue.h"

namespace stilbrook {
namespace {

struct TImpossible {
    // Plain integers, so a row can hold numbers that no real date has until Encode receives them.
    int Year, Month, Day, Hour, Minute, Second, Nanosecond;
    const char* Message;
};

TEST(DateTimeValueTest, ImpossibleDatesAndTimesRaiseConversionErrors) {
    // Each row breaks one field, and the message names only the date part or only the time part.
    // Nothing rolls over: hour 24 is not midnight of the next day, and second 60 is refused. 1900
    // divides by 100 but not by 400, so it has no 29 February.
    const TImpossible cases[] = {
        {2021, 13, 1, 0, 0, 0, 0, "Invalid argument to date encode: year 2021, month 13, day 1"},
        {2021, 0, 1, 0, 0, 0, 0, "Invalid argument to date encode: year 2021, month 0, day 1"},
        {2021, 2, 29, 0, 0, 0, 0, "Invalid argument to date encode: year 2021, month 2, day 29"},
        {1900, 2, 29, 0, 0, 0, 0, "Invalid argument to date encode: year 1900, month 2, day 29"},
        {2021, 4, 31, 0, 0, 0, 0, "Invalid argument to date encode: year 2021, month 4, day 31"},
        {2021, 3, 0, 0, 0, 0, 0, "Invalid argument to date encode: year 2021, month 3, day 0"},
        {0, 3, 4, 0, 0, 0, 0, "Invalid argument to date encode: year 0, month 3, day 4"},
        {2021, 3, 4, 24, 0, 0, 0,
         "Invalid argument to time encode: hour 24, minute 0, second 0, nanosecond 0"},
        {2021, 3, 4, 25, 0, 0, 0,
         "Invalid argument to time encode: hour 25, minute 0, second 0, nanosecond 0"},
        {2021, 3, 4, 5, 60, 0, 0,
         "Invalid argument to time encode: hour 5, minute 60, second 0, nanosecond 0"},
        {2021, 3, 4, 5, 6, 60, 0,
         "Invalid argument to time encode: hour 5, minute 6, second 60, nanosecond 0"},
        {2021, 3, 4, 5, 6, 7, 1'000'000'000,
         "Invalid argument to time encode: hour 5, minute 6, second 7, nanosecond 1000000000"},
    };
    for (const TImpossible& row : cases) {
        try {
            TDateTimeValue::Encode(row.Year, row.Month, row.Day, row.Hour, row.Minute, row.Second,
                                   row.Nanosecond);
            ADD_FAILURE() << "no error for " << row.Message;
        } catch (const EConvertError& error) {
            EXPECT_STREQ(error.what(), row.Message);
        }
    }
}

TEST(DateTimeValueTest, LeapDaysAndMonthEndsAreAccepted) {
    EXPECT_EQ(TDateTimeValue::Encode(2020, 2, 29).Day, 29);
    // 2000 divides by 400 and is a leap year, while 2100 below does not and is not.
    EXPECT_EQ(TDateTimeValue::Encode(2000, 2, 29).Day, 29);
    EXPECT_EQ(TDateTimeValue::Encode(2021, 12, 31, 23, 59, 59, 999'999'999).Nanosecond, 999'999'999);
    EXPECT_EQ(TDateTimeValue::DaysInMonth(2021, 4), 30);
    EXPECT_FALSE(TDateTimeValue::IsLeapYear(2100));
}

struct TInstantCase {
    TDateTimeValue Value;
    std::int64_t Milliseconds;
};

TEST(DateTimeValueTest, UnixMillisecondsReadTheClockAsUtc) {
    const TInstantCase cases[] = {
        {{1970, 1, 1, 0, 0, 0, 0}, 0},
        {{1969, 12, 31, 23, 59, 59, 0}, -1000},
        {{2021, 3, 4, 5, 6, 7, 123'456'789}, 1'614'834'367'123},  // digits below 1 ms are cut
        {{1, 1, 1, 0, 0, 0, 0}, -62'135'596'800'000},
        {{9999, 12, 31, 23, 59, 59, 999'000'000}, 253'402'300'799'999},
    };
    for (const TInstantCase& row : cases) {
        EXPECT_EQ(row.Value.ToUnixMilliseconds(), row.Milliseconds) << row.Value;
    }
}

TEST(DateTimeValueTest, OffsetTurnsTheClockTimeIntoTheInstant) {
    const TDateTimeValue clock{2021, 3, 4, 5, 6, 7, 123'000'000};
    EXPECT_EQ((TDateParseResult{clock, true, 60}).ToUnixMilliseconds(), 1'614'830'767'123);
    EXPECT_EQ((TDateParseResult{clock, true, 0}).ToUnixMilliseconds(), 1'614'834'367'123);
    EXPECT_EQ((TDateParseResult{clock, false, 0}).ToUnixMilliseconds(), 1'614'834'367'123);
    // A negative offset lies behind UTC, so taking it off adds time: 1'614'834'367'123 + 330 *
    // 60'000 = 1'614'854'167'123.
    EXPECT_EQ((TDateParseResult{clock, true, -330}).ToUnixMilliseconds(), 1'614'854'167'123);
}

TEST(DateTimeValueTest, DaysSinceTheSpreadsheetEpoch) {
    EXPECT_DOUBLE_EQ((TDateTimeValue{1899, 12, 30, 0, 0, 0, 0}).ToDateTime(), 0.0);
    EXPECT_DOUBLE_EQ((TDateTimeValue{1900, 1, 1, 0, 0, 0, 0}).ToDateTime(), 2.0);
    // The time of day is the fraction of a day, so 18:00 adds 18 / 24 = 0.75.
    EXPECT_DOUBLE_EQ((TDateTimeValue{2021, 3, 4, 18, 0, 0, 0}).ToDateTime(), 44259.75);
    // Before the epoch the time still counts away from zero: one day back and 06:00 gives -(1 +
    // 0.25) = -1.25, not -0.75. Differences across the epoch are therefore not elapsed days.
    EXPECT_DOUBLE_EQ((TDateTimeValue{1899, 12, 29, 6, 0, 0, 0}).ToDateTime(), -1.25);
}

TEST(DateTimeValueTest, TextShowsEveryField) {
    // The fraction is printed with nine digits, trailing zeros included.
    EXPECT_EQ((TDateTimeValue{2021, 3, 4, 5, 6, 7, 120'000'000}).ToString(),
              "2021-03-04 05:06:07.120000000");
    EXPECT_EQ(TDateTimeValue{}.ToString(), "1900-01-01 00:00:00.000000000");
}

}  // namespace
}  // namespace stilbrook
