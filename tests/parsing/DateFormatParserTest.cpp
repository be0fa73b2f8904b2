/*
 * Runs the layout-driven date parser over tables of layout, text and expected value. Most rows go
 * through ParseWithFormat, which answers a text that does not fit with a default value;
 * TryParseWithFormat is checked beside it because it can report the mismatch. Impossible dates
 * must throw instead. Stated offsets are checked first as minutes beside the clock time, then
 * through the Unix milliseconds they lead to. The remaining tests cover detection, lookups by
 * layout name and the calls that hand their input back. gtest builds a new fixture for each test,
 * so no test sees parser state left by another.
 */
#include <gtest/gtest.h>

#include <string>

#include "parsing/ConvertError.h"
#include "parsing/DateFormatParser.h"
#include "platform/LocaleInfo.h"

namespace stilbrook {
namespace {

// Layout and Value are both const char*, so a row with the two swapped still compiles and only
// shows up when the test runs.
struct TParseCase {
    const char* Layout;
    const char* Value;
    // Filled in the order year, month, day, hour, minute, second, nanosecond, so a fraction of
    // .123 is written 123'000'000. A row with {} gets midnight on 1 January 1900.
    TDateTimeValue Expected;
};

class DateFormatParserTest : public ::testing::Test {
protected:
    // The rows below spell months and day halves in English, which is what the classic locale
    // facts supply.
    TDateFormatParser parser_{TLocaleInfo::Classic()};

    // Only Value is compared, so a row sent through here cannot notice a wrong HasOffset or
    // OffsetMinutes. EXPECT_EQ lets the remaining rows run after a difference, and the streamed
    // layout and text tell which row failed.
    void ExpectParses(const TParseCase& row) {
        const TDateParseResult result = parser_.ParseWithFormat(row.Value, row.Layout);
        EXPECT_EQ(result.Value, row.Expected) << row.Layout << " <- " << row.Value;
    }
};

// Parts a layout does not name keep their defaults: "yyyy-mm" gives day 1, and "hh24:mi:ss" gives
// 1 January 1900. The year "99" on its own becomes 2099, but "yyyymmdd" captures the century apart
// from the year, so "19991231" stays 1999.
TEST_F(DateFormatParserTest, EveryTokenKindIsRead) {
    // Two rows hinge on expressions that differ from what the layout name suggests. "21-03-04"
    // under "dd-mm-yy hh24:mi" is 4 March 2021, not 21 March 2004. Under "yyyy.mm.dd
    // hh24:mi:ss.fff" the date separators may be any character, so the slashes in the text still
    // match.
    const TParseCase cases[] = {
        {"yyyy-mm-dd hh24:mi:ss", "2021-03-04 05:06:07", {2021, 3, 4, 5, 6, 7, 0}},
        {"yyyy-mm-dd hh24:mi:ss", "2021-3-4 5:6:7", {2021, 3, 4, 5, 6, 7, 0}},
        {"dd/mm/yy", "31/03/21", {2021, 3, 31, 0, 0, 0, 0}},
        {"mm/dd/yy", "12/31/99", {2099, 12, 31, 0, 0, 0, 0}},  // two-digit years are 20xx
        {"yyyymmdd", "19991231", {1999, 12, 31, 0, 0, 0, 0}},
        {"yyyymmdd", "20210304", {2021, 3, 4, 0, 0, 0, 0}},
        {"yyyymmddhh24miss", "20210304050607", {2021, 3, 4, 5, 6, 7, 0}},
        {"yymmdd", "210304", {2021, 3, 4, 0, 0, 0, 0}},
        {"yyyymm", "202103", {2021, 3, 1, 0, 0, 0, 0}},
        {"yyyy-mm", "2021-03", {2021, 3, 1, 0, 0, 0, 0}},
        {"dd mon yyyy", "04 Mar 2021", {2021, 3, 4, 0, 0, 0, 0}},
        {"dd-mon-yy", "04-dec-21", {2021, 12, 4, 0, 0, 0, 0}},
        {"dy, dd mon yyyy", "Thu, 04 Mar 2021", {2021, 3, 4, 0, 0, 0, 0}},
        {"hh24:mi:ss", "05:06:07", {1900, 1, 1, 5, 6, 7, 0}},
        {"hh24:mi:ss:fff", "23:59:59:999", {1900, 1, 1, 23, 59, 59, 999'000'000}},
        {"dd-mm-yy hh24:mi", "21-03-04 05:06", {2021, 3, 4, 5, 6, 0, 0}},  // year first
        {"mm.dd.yyyy hh24.mi.ss", "03.04.2021 05.06.07", {2021, 3, 4, 5, 6, 7, 0}},
        {"yyyy_mm_dd hh24_mi_ss", "2021_03_04 05_06_07", {2021, 3, 4, 5, 6, 7, 0}},
        {"yyyy.mm.dd hh24:mi:ss.fff", "2021/03/04 05:06:07.123", {2021, 3, 4, 5, 6, 7, 123'000'000}},
    };
    for (const TParseCase& row : cases) {
        ExpectParses(row);
    }
}

// The digits are scaled by their position after the point: "5" gives 500'000'000 ns, "007" gives
// 7'000'000 and "1234567" gives 123'456'700. Read as a plain integer, ".5" would come out as 5 ns.
TEST_F(DateFormatParserTest, FractionsOfOneToNineDigitsArePaddedOnTheRight) {
    const TParseCase cases[] = {
        {"yyyy-mm-dd hh24:mi:ss.f", "2021-03-04 05:06:07.5", {2021, 3, 4, 5, 6, 7, 500'000'000}},
        {"yyyy-mm-dd hh24:mi:ss.ff", "2021-03-04 05:06:07.12", {2021, 3, 4, 5, 6, 7, 120'000'000}},
        {"yyyy-mm-dd hh24:mi:ss.fff", "2021-03-04 05:06:07.123", {2021, 3, 4, 5, 6, 7, 123'000'000}},
        {"yyyy-mm-dd hh24:mi:ss.fff", "2021-03-04 05:06:07.007", {2021, 3, 4, 5, 6, 7, 7'000'000}},
        {"yyyy-mm-dd hh24:mi:ss.ffffff", "2021-03-04 05:06:07.123456",
         {2021, 3, 4, 5, 6, 7, 123'456'000}},
        {"yyyy-mm-dd hh24:mi:ss.fffffff", "2021-03-04 05:06:07.1234567",
         {2021, 3, 4, 5, 6, 7, 123'456'700}},
        {"yyyy-mm-dd hh24:mi:ss.fffffffff", "2021-03-04 05:06:07.123456789",
         {2021, 3, 4, 5, 6, 7, 123'456'789}},
    };
    for (const TParseCase& row : cases) {
        ExpectParses(row);
    }
    const TDateParseResult sixDigits =
        parser_.ParseWithFormat("2021-03-04 05:06:07.123456", "yyyy-mm-dd hh24:mi:ss.ffffff");
    // Millisecond() reports whole milliseconds whatever the number of digits parsed, so
    // 123'456'000 ns gives 123.
    EXPECT_EQ(sixDigits.Value.Millisecond(), 123);
}

// PM adds 12 to an hour below 12, so 05 becomes 17, while 12 PM stays 12 and 12 AM becomes 0. An
// hour already past noon is left alone: "13:06:07 PM" stays 13 and does not become 25.
TEST_F(DateFormatParserTest, DayHalfDesignatorsMoveTheHour) {
    // The designator may stand before the hour, as in "PM 05:06:07", so the shift must not depend
    // on the hour having been read first. Lower-case "pm" counts too, and the doubled blanks of
    // "Mar  4 2021  5:06pm" match a single blank in the layout.
    const TParseCase cases[] = {
        {"mon dd yyyy hh:miAM", "Mar 04 2021 05:06PM", {2021, 3, 4, 17, 6, 0, 0}},
        {"mon dd yyyy hh:miAM", "Mar 04 2021 05:06AM", {2021, 3, 4, 5, 6, 0, 0}},
        {"mon dd yyyy hh:miAM", "Mar 04 2021 12:06PM", {2021, 3, 4, 12, 6, 0, 0}},
        {"mon dd yyyy hh:miAM", "Mar 04 2021 12:06AM", {2021, 3, 4, 0, 6, 0, 0}},
        {"mon dd yyyy hh:miAM", "Mar  4 2021  5:06pm", {2021, 3, 4, 17, 6, 0, 0}},
        {"mon dd yyyy hh:mi:ss:fffAM", "Mar 04 2021 05:06:07:123PM", {2021, 3, 4, 17, 6, 7, 123'000'000}},
        {"hh24:mi:ss AM", "13:06:07 PM", {1900, 1, 1, 13, 6, 7, 0}},
        {"mm/dd/yyyy hh:mi:ss AM", "03/04/2021 11:06:07 PM", {2021, 3, 4, 23, 6, 7, 0}},
        {"yyyy-mm-dd AM hh:mi:ss", "2021-03-04 PM 05:06:07", {2021, 3, 4, 17, 6, 7, 0}},
        {"mm/dd/yy hh:mi AM", "03/04/21 12:00 am", {2021, 3, 4, 0, 0, 0, 0}},
    };
    for (const TParseCase& row : cases) {
        ExpectParses(row);
    }
}

// The layout piece "mon" takes short and full names in either case. Its group accepts a run of
// characters that are not digits, blanks, hyphens or backslashes, so an unknown word such as "Foo"
// still matches the layout and ends as month 1 instead of as a mismatch.
TEST_F(DateFormatParserTest, MonthWordsGiveTheirMonthsInFullOrShort) {
    const TParseCase cases[] = {
        {"dd mon yyyy", "04 March 2021", {2021, 3, 4, 0, 0, 0, 0}},
        {"dd mon yyyy", "04 MARCH 2021", {2021, 3, 4, 0, 0, 0, 0}},
        {"dd mon yyyy", "04 september 2021", {2021, 9, 4, 0, 0, 0, 0}},
        {"mon dd, yyyy", "December 25, 2021", {2021, 12, 25, 0, 0, 0, 0}},
        {"dd mon yy", "01 May 21", {2021, 5, 1, 0, 0, 0, 0}},
        {"dd mon yyyy", "04 OCT 2021", {2021, 10, 4, 0, 0, 0, 0}},
        {"dd mon yyyy", "04 Foo 2021", {2021, 1, 4, 0, 0, 0, 0}},  // no month at all
    };
    for (const TParseCase& row : cases) {
        ExpectParses(row);
    }
}

// A mismatch does not throw. ParseWithFormat returns the default date without an offset, so a
// caller who must know whether the text fitted has to use TryParseWithFormat, which returns an
// empty optional.
TEST_F(DateFormatParserTest, TextsThatDoNotMatchGiveTheFirstOfJanuary1900) {
    // Seven fraction digits against six "f" fail as a whole; the extra digit is not dropped.
    // "Cannot Detect" and "Excel Date" end like any other mismatch even though their texts look
    // usable, so a spreadsheet day number is not converted here.
    const TParseCase cases[] = {
        {"yyyy-mm-ddThh24:mi:ss", "2021-03-04t05:06:07", {}},  // detection upper-cases, parsing does not
        {"yyyy-mm-ddThh24:mi:ss.ffffff", "2021-03-04T05:06:07.1234567", {}},
        {"yyyy-mm-dd", "abc", {}},
        {"yyyy-mm-dd", "", {}},
        {"Cannot Detect", "2021-03-04", {}},
        {"Excel Date", "44259", {}},
        {"ISODate", "ISODate(\"2021-03-04\")", {}},  // the prefix test is upper case
    };
    for (const TParseCase& row : cases) {
        const TDateParseResult result = parser_.ParseWithFormat(row.Value, row.Layout);
        EXPECT_EQ(result.Value, TDateTimeValue::Encode(1900, 1, 1)) << row.Layout << " <- " << row.Value;
        EXPECT_FALSE(result.HasOffset) << row.Layout << " <- " << row.Value;
        EXPECT_FALSE(parser_.TryParseWithFormat(row.Value, row.Layout).has_value())
            << row.Layout << " <- " << row.Value;
    }
    // This text matches and yields the very value that stands for a mismatch above. An
    // implementation that recognised failure by comparing with 1 January 1900 would pass the rows
    // and fail here.
    auto matched = parser_.TryParseWithFormat("1900-01-01T00:00:00", "yyyy-mm-ddThh24:mi:ss");
    // ASSERT ends the test on an empty optional, because the next check dereferences it.
    ASSERT_TRUE(matched.has_value()) << "a real first of January 1900 is told apart from a mismatch";
    EXPECT_EQ(matched->Value, TDateTimeValue::Encode(1900, 1, 1));
}

struct TErrorCase {
    const char* Layout;
    const char* Value;
    const char* Message;
};

// These texts do fit their layouts: the month and day groups accept "00" and the hour group
// accepts "24". The error therefore comes from encoding the captured numbers, and the caller gets
// an exception, not the 1900 default.
TEST_F(DateFormatParserTest, ImpossibleDatesRaiseConversionErrors) {
    // In the last row PM leaves hour 24 as it is, so the message reports 24 and not 36.
    const TErrorCase cases[] = {
        {"yyyy-mm-dd", "2021-02-30", "Invalid argument to date encode: year 2021, month 2, day 30"},
        {"yyyy-mm-dd", "2021-02-29", "Invalid argument to date encode: year 2021, month 2, day 29"},
        {"dd/mm/yyyy", "31/04/2021", "Invalid argument to date encode: year 2021, month 4, day 31"},
        {"yyyy-mm-dd", "2021-00-10", "Invalid argument to date encode: year 2021, month 0, day 10"},
        {"yyyy-mm-dd", "2021-03-00", "Invalid argument to date encode: year 2021, month 3, day 0"},
        {"yyyy-mm-dd", "0000-03-04", "Invalid argument to date encode: year 0, month 3, day 4"},
        {"yyyy-mm-dd hh24:mi:ss", "2021-03-04 24:00:00",
         "Invalid argument to time encode: hour 24, minute 0, second 0, nanosecond 0"},
        {"yyyy-mm-dd AM hh:mi:ss", "2021-03-04 PM 24:00:00",
         "Invalid argument to time encode: hour 24, minute 0, second 0, nanosecond 0"},
    };
    for (const TErrorCase& row : cases) {
        try {
            parser_.ParseWithFormat(row.Value, row.Layout);
            // Reached only when nothing was thrown. It records the failure and lets the next row
            // run; an exception of an unrelated type would leave the loop and end the test.
            ADD_FAILURE() << "no error for " << row.Value;
        } catch (const EConvertError& error) {
            EXPECT_STREQ(error.what(), row.Message);
        }
    }
    // 29 February raised an error for 2021 above; 2020 is a leap year, so the same day is
    // accepted.
    EXPECT_EQ(parser_.ParseWithFormat("2020-02-29", "yyyy-mm-dd").Value, TDateTimeValue::Encode(2020, 2, 29));
}

struct TOffsetCase {
    const char* Layout;
    const char* Value;
    TDateTimeValue Clock;
    // Separates a stated zero from no statement: "Z" gives true with 0 minutes, a text without a
    // zone gives false with 0.
    bool HasOffset;
    // Minutes ahead of UTC. The sign covers hours and minutes together, so "-05:30" is -(5 * 60 +
    // 30) = -330.
    int OffsetMinutes;
};

// The clock time stays as written; the offset comes alongside.
TEST_F(DateFormatParserTest, StatedOffsetsAreReportedBesideTheClockTime) {
    const TDateTimeValue clock{2021, 3, 4, 5, 6, 7, 0};
    const TDateTimeValue clockMs{2021, 3, 4, 5, 6, 7, 123'000'000};
    // The colon and the minutes are optional: "+0530" gives 330, "-08" gives -480 and "GMT+1"
    // gives 60. The offset need not come last either; in "+01 2021" the year follows it and must
    // not be taken for offset minutes.
    const TOffsetCase cases[] = {
        {"yyyy-mm-ddThh24:mi:ssTZR", "2021-03-04T05:06:07+01:00", clock, true, 60},
        {"yyyy-mm-ddThh24:mi:ssTZR", "2021-03-04T05:06:07-05:30", clock, true, -330},
        {"yyyy-mm-ddThh24:mi:ssTZR", "2021-03-04T05:06:07+0530", clock, true, 330},
        {"yyyy-mm-ddThh24:mi:ss.fffTZR", "2021-03-04T05:06:07.123-08", clockMs, true, -480},
        {"yyyy-mm-ddThh24:mi:ssZ", "2021-03-04T05:06:07Z", clock, true, 0},
        {"yyyy-mm-ddThh24:mi:ss.fffZ", "2021-03-04T05:06:07.123Z", clockMs, true, 0},
        {"yyyy-mm-dd hh24:mi:ss UTC", "2021-03-04 05:06:07 UTC", clock, true, 0},
        {"dy mon dd yyyy hh24:mi:ss GMTTZR", "Thu Mar 04 2021 05:06:07 GMT+1", clock, true, 60},
        {"dy, dd mon yyyy hh24:mi:ss TZR", "Thu, 04 Mar 2021 05:06:07 -0000", clock, true, 0},
        {"dd/mon/yyyy:hh24:mi:ss TZR", "04/Mar/2021:05:06:07 -0800", clock, true, -480},
        {"dy mon dd hh24:mi:ss TZR yyyy", "Thu Mar 04 05:06:07 +01 2021", clock, true, 60},
        {"yyyy-mm-dd hh24:mi:ss.fffffff TZR", "2021-03-04 05:06:07.0000000 +02:00", clock, true, 120},
        {"yyyy-mm-ddThh24:mi:ss", "2021-03-04T05:06:07", clock, false, 0},
        {"yyyy-mm-dd hh24:mi:ss", "2021-03-04 05:06:07", clock, false, 0},
    };
    for (const TOffsetCase& row : cases) {
        const TDateParseResult result = parser_.ParseWithFormat(row.Value, row.Layout);
        // Comparing whole results also catches a clock time that was shifted by the offset, even
        // when the minutes are right.
        EXPECT_EQ(result, (TDateParseResult{row.Clock, row.HasOffset, row.OffsetMinutes}))
            << row.Layout << " <- " << row.Value;
    }
}

TEST_F(DateFormatParserTest, OffsetGivesTheTrueInstant) {
    const TDateParseResult result =
        parser_.ParseWithFormat("2021-03-04T05:06:07.123+01:00", "yyyy-mm-ddThh24:mi:ss.fffTZR");
    // The clock read as UTC is 1'614'834'367'123; one hour ahead of UTC means 60 * 60'000 ms are
    // taken off, which leaves 1'614'830'767'123.
    EXPECT_EQ(result.ToUnixMilliseconds(), 1'614'830'767'123);  // 04:06:07.123 UTC
    // Value knows nothing of the offset, so code that needs the true instant must ask the result
    // and not its Value.
    EXPECT_EQ(result.Value.ToUnixMilliseconds(), 1'614'834'367'123);
}

TEST_F(DateFormatParserTest, DetectionThenParsingOfEveryDetectedLayout) {
    const char* values[] = {"2021-03-04T05:06:07.123456Z", "04 Mar 2021 05:06:07:123",
                            "2021:03:04 05:06:07+01:00", "Mar 04 2021 05:06:07:123PM"};
    for (const char* value : values) {
        // The detected name goes straight into ParseWithFormat. If it did not fit its own text,
        // the result would be the 1900 default and the year check would fail.
        const std::string layout = parser_.DetectFormat(value);
        const TDateParseResult result = parser_.ParseWithFormat(value, layout);
        EXPECT_EQ(result.Value.Year, 2021) << value;
        EXPECT_EQ(result.Value.Month, 3) << value;
        EXPECT_EQ(result.Value.Day, 4) << value;
        // The hour is not compared because the rows differ in it: 5 in the first three, 17 in the
        // last once PM is applied.
        EXPECT_EQ(result.Value.Minute, 6) << value;
    }
}

TEST_F(DateFormatParserTest, ExpressionsAreLookedUpByLayoutName) {
    // This expression wants two month digits, so "2021-03" fits and "2021-3" does not.
    EXPECT_EQ(parser_.ExpressionOf("yyyy-mm"), R"(^(\d{4})-(1[0-2]|0[0-9])$)");
    // An unknown name is answered without an exception.
    EXPECT_EQ(parser_.ExpressionOf("no such layout"), "");
}

TEST_F(DateFormatParserTest, FormatNamesOfferAutoDetectThenTheCatalogue) {
    const std::vector<std::string>& names = parser_.FormatNames();
    // The list is the auto-detect entry followed by 85 names. The positions checked below are
    // fixed, so adding or moving a layout changes these numbers. ASSERT stops the test before a
    // shorter list would be indexed out of range.
    ASSERT_EQ(names.size(), 86u);
    EXPECT_EQ(names[0], "Auto Detect");
    EXPECT_EQ(names[1], "dd/mon/yyyy:hh24:mi:ss TZR");
    EXPECT_EQ(names[59], "ISODate");
    EXPECT_EQ(names[85], "yyyy-mm-dd hh24:mi:ss UTC");
    EXPECT_EQ(parser_.FormatOfDisplayName("yyyy-mm-dd hh24:mi:ss.fff"), "yyyy-mm-dd hh24:mi:ss.fff");
    // The auto-detect entry is a choice in the list and not a layout, so unlike the name above it
    // does not map to itself.
    EXPECT_EQ(parser_.FormatOfDisplayName("Auto Detect"), "");
}

TEST_F(DateFormatParserTest, DisplayFormatFallsBackToTheDefaultLayout) {
    EXPECT_EQ(parser_.DetectDisplayFormat("2021-03-04T05:06:07"), "yyyy-mm-ddThh24:mi:ss");
    EXPECT_EQ(parser_.DetectDisplayFormat("hello"), "yyyy-mm-dd hh24:mi:ss");
    // A detected name is not necessarily one that ParseWithFormat can read: "44259" is shown as
    // "Excel Date", yet parsing it under that name is a mismatch.
    EXPECT_EQ(parser_.DetectDisplayFormat("44259"), "Excel Date");
}

// Names pass through unchanged in both directions, including the spelling of the fraction: "fff"
// stays "fff" and "nnn" stays "nnn".
TEST_F(DateFormatParserTest, BaseParserLeavesValuesAsTheyAre) {
    EXPECT_EQ(parser_.NormalizeText("Thu, 04 Mar 2021", "dy, dd mon yyyy"), "Thu, 04 Mar 2021");
    EXPECT_TRUE(parser_.ConvertFormats().empty());
    EXPECT_EQ(parser_.TranslateFormatName("yyyy-mm-dd hh24:mi:ss.fff"), "yyyy-mm-dd hh24:mi:ss.fff");
    EXPECT_EQ(parser_.TranslateFormatBack("yyyy-mm-dd hh:mi:ss.nnn"), "yyyy-mm-dd hh:mi:ss.nnn");
}

}  // namespace
}  // namespace stilbrook
