#include <gtest/gtest.h>

#include "parsing/ConvertError.h"
#include "parsing/ShellDateText.h"

namespace stilbrook {
namespace {

struct TIsoCase {
    const char* Value;
    TDateParseResult Expected;
};

TEST(ShellDateTextTest, IsoDateKeepsTheClockTimeAndReportsTheOffset) {
    const TIsoCase cases[] = {
        {R"(ISODate("2021-03-04T05:06:07.123+01:00"))", {{2021, 3, 4, 5, 6, 7, 123'000'000}, true, 60}},
        {R"(ISODate("2021-03-04T05:06:07.123Z"))", {{2021, 3, 4, 5, 6, 7, 123'000'000}, true, 0}},
        {R"(ISODate("2021-03-04T05:06:07Z"))", {{2021, 3, 4, 5, 6, 7, 0}, true, 0}},
        {R"(ISODate("2021-03-04T05:06:07-05:00"))", {{2021, 3, 4, 5, 6, 7, 0}, true, -300}},
        {R"(ISODate("2021-03-04T05:06:07+0530"))", {{2021, 3, 4, 5, 6, 7, 0}, true, 330}},
        {R"(ISODate("2021-03-04T05:06:07"))", {{2021, 3, 4, 5, 6, 7, 0}, false, 0}},
        {R"(ISODate("2021-03-04T05:06"))", {{2021, 3, 4, 5, 6, 0, 0}, false, 0}},
        {R"(ISODate("2021-03-04"))", {{2021, 3, 4, 0, 0, 0, 0}, false, 0}},
        {R"(ISODate("2021-03-04T05:06:07.5Z"))", {{2021, 3, 4, 5, 6, 7, 500'000'000}, true, 0}},
        {R"(ISODate("2021-03-04T05:06:07.123456789Z"))", {{2021, 3, 4, 5, 6, 7, 123'456'789}, true, 0}},
        {R"(  ISODate("1999-12-31T23:59:59.999")  )", {{1999, 12, 31, 23, 59, 59, 999'000'000}, false, 0}},
    };
    for (const TIsoCase& row : cases) {
        EXPECT_EQ(ParseIsoDateText(row.Value), row.Expected) << row.Value;
    }
}

struct TErrorCase {
    const char* Text;
    const char* Message;
};

TEST(ShellDateTextTest, UnreadableIsoDatesRaise) {
    const TErrorCase cases[] = {
        {"ISODate('2021-03-04')", "'' is not a valid integer value"},
        {"ISODate(\"2021-03-04\"", "'' is not a valid integer value"},
        {"ISODate(\"abcd-03-04\")", "'abcd' is not a valid integer value"},
        {"ISODate(\"2021-xx-04\")", "'xx' is not a valid integer value"},
        {"ISODate(\"2021-02-30\")", "Invalid argument to date encode: year 2021, month 2, day 30"},
        {"ISODate(\"2021-03-04T25:00:00Z\")",
         "Invalid argument to time encode: hour 25, minute 0, second 0, nanosecond 0"},
    };
    for (const TErrorCase& row : cases) {
        try {
            ParseIsoDateText(row.Text);
            ADD_FAILURE() << "no error for " << row.Text;
        } catch (const EConvertError& error) {
            EXPECT_STREQ(error.what(), row.Message) << row.Text;
        }
    }
}

TEST(ShellDateTextTest, DateTripleIsYearMonthDayAtMidnight) {
    EXPECT_EQ(ParseDateTriple("2021, 3, 4"), TDateTimeValue::Encode(2021, 3, 4));
    EXPECT_EQ(ParseDateTriple("2021,12,31"), TDateTimeValue::Encode(2021, 12, 31));
    EXPECT_EQ(ParseDateTriple(" 1999 , 1 , 1 "), TDateTimeValue::Encode(1999, 1, 1));
}

TEST(ShellDateTextTest, UnreadableDateTriplesRaise) {
    const TErrorCase cases[] = {
        {"2021, x, 4", "'x' is not a valid integer value"},
        {"2021, 3", "'' is not a valid integer value"},
        {"", "'' is not a valid integer value"},
        {"2021, 3, 4, 5", "'4, 5' is not a valid integer value"},
        {"2021, 2, 30", "Invalid argument to date encode: year 2021, month 2, day 30"},
        {"2021, 0, 4", "Invalid argument to date encode: year 2021, month 0, day 4"},
    };
    for (const TErrorCase& row : cases) {
        try {
            ParseDateTriple(row.Text);
            ADD_FAILURE() << "no error for " << row.Text;
        } catch (const EConvertError& error) {
            EXPECT_STREQ(error.what(), row.Message) << row.Text;
        }
    }
}

}  // namespace
}  // namespace stilbrook
