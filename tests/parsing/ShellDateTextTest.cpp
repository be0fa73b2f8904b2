/*
 * Tests the reading of dates written as shell calls, ISODate("...") and a bare year, month, day
 * triple. An ISODate text is first checked for its wrapper, then its date, time and offset are
 * read, and the result keeps the clock time apart from the offset. Failures raise EConvertError,
 * and the tests compare whole messages, so a change of wording breaks them. The reader for the
 * text between the quotes is also tested alone, and its messages lack the introduction that the
 * wrapped form adds.
 */
#include <gtest/gtest.h>

#include <string>

#include "parsing/ConvertError.h"
#include "parsing/ShellDateText.h"

namespace stilbrook {
namespace {

struct TIsoCase {
    const char* Value;
    // Holds the clock fields down to nanoseconds, then whether an offset was written, then that
    // offset in minutes.
    TDateParseResult Expected;
};

TEST(ShellDateTextTest, IsoDateKeepsTheClockTimeAndReportsTheOffset) {
    // Minutes follow the sign of the whole offset: "+0530" is 5 * 60 + 30 = 330, and "-00:59" is
    // -59 although its hours are zero. "Z" and a missing offset both give 0 minutes, so the flag
    // is what tells them apart. A short fraction is filled up on the right: ".5" is 500,000,000
    // nanoseconds.
    const TIsoCase cases[] = {
        {R"(ISODate("2021-03-04T05:06:07.123+01:00"))", {{2021, 3, 4, 5, 6, 7, 123'000'000}, true, 60}},
        {R"(ISODate("2021-03-04T05:06:07.123Z"))", {{2021, 3, 4, 5, 6, 7, 123'000'000}, true, 0}},
        {R"(ISODate("2021-03-04T05:06:07Z"))", {{2021, 3, 4, 5, 6, 7, 0}, true, 0}},
        {R"(ISODate("2021-03-04T05:06:07z"))", {{2021, 3, 4, 5, 6, 7, 0}, true, 0}},
        {R"(ISODate("2021-03-04T05:06:07-05:00"))", {{2021, 3, 4, 5, 6, 7, 0}, true, -300}},
        {R"(ISODate("2021-03-04T05:06:07+0530"))", {{2021, 3, 4, 5, 6, 7, 0}, true, 330}},
        {R"(ISODate("2021-03-04T05:06:07-03"))", {{2021, 3, 4, 5, 6, 7, 0}, true, -180}},
        {R"(ISODate("2021-03-04T05:06:07+14:00"))", {{2021, 3, 4, 5, 6, 7, 0}, true, 840}},
        {R"(ISODate("2021-03-04T05:06:07-1400"))", {{2021, 3, 4, 5, 6, 7, 0}, true, -840}},
        {R"(ISODate("2021-03-04T05:06:07-00:59"))", {{2021, 3, 4, 5, 6, 7, 0}, true, -59}},
        {R"(ISODate("2021-03-04T05:06+01:00"))", {{2021, 3, 4, 5, 6, 0, 0}, true, 60}},
        {R"(ISODate("2021-03-04T05:06:07"))", {{2021, 3, 4, 5, 6, 7, 0}, false, 0}},
        {R"(ISODate("2021-03-04T05:06"))", {{2021, 3, 4, 5, 6, 0, 0}, false, 0}},
        {R"(ISODate("2021-03-04"))", {{2021, 3, 4, 0, 0, 0, 0}, false, 0}},
        {R"(ISODate("2021-03-04T05:06:07.5Z"))", {{2021, 3, 4, 5, 6, 7, 500'000'000}, true, 0}},
        {R"(ISODate("2021-03-04T05:06:07.123456789Z"))", {{2021, 3, 4, 5, 6, 7, 123'456'789}, true, 0}},
        // Digits past nanoseconds are dropped, however many there are.
        {R"(ISODate("2021-03-04T05:06:07.98765432199999999999999999+01:00"))",
         {{2021, 3, 4, 5, 6, 7, 987'654'321}, true, 60}},
        {R"(  ISODate("1999-12-31T23:59:59.999")  )", {{1999, 12, 31, 23, 59, 59, 999'000'000}, false, 0}},
        {R"(ISODate("0001-01-01T00:00:00-14:00"))", {{1, 1, 1, 0, 0, 0, 0}, true, -840}},
        {R"(ISODate("9999-12-31T23:59:59.999999999+14:00"))", {{9999, 12, 31, 23, 59, 59, 999'999'999}, true, 840}},
    };
    for (const TIsoCase& row : cases) {
        EXPECT_EQ(ParseIsoDateText(row.Value), row.Expected) << row.Value;
    }
}

TEST(ShellDateTextTest, TheOffsetMovesTheInstantAndOnlyThat) {
    // The instant is the clock time less the offset. Fourteen hours ahead of UTC therefore takes
    // 14 hours off the count, and "-05:30" adds 330 minutes to it.
    EXPECT_EQ(ParseIsoDateText(R"(ISODate("2021-03-04T05:06:07.123+14:00"))").ToUnixMilliseconds(),
              1614834367123 - 14 * 3'600'000LL);
    EXPECT_EQ(ParseIsoDateText(R"(ISODate("2021-03-04T05:06:07.123-05:30"))").ToUnixMilliseconds(),
              1614834367123 + 330 * 60'000LL);
    // With no offset written, the clock time counts as UTC, which gives the base number used in
    // the two checks above.
    EXPECT_EQ(ParseIsoDateText(R"(ISODate("2021-03-04T05:06:07.123"))").ToUnixMilliseconds(), 1614834367123);
}

struct TErrorCase {
    const char* Text;
    // For ISODate texts this is the reason that follows the common introduction. For date triples
    // it is the complete message.
    const char* Message;
};

// Expects the text to raise EConvertError with the introduction, the quoted text and the given
// reason. An exception of another type is not caught here and fails the calling test.
void ExpectIsoDateError(const TErrorCase& row) {
    try {
        ParseIsoDateText(row.Text);
        ADD_FAILURE() << "no error for " << row.Text;
    } catch (const EConvertError& error) {
        // One side is a std::string, so the characters are compared and not the pointers.
        EXPECT_EQ(error.what(), "'" + std::string(row.Text) + "' is not a valid ISODate: " + row.Message);
    }
}

TEST(ShellDateTextTest, OffsetsOutOfRangeOrMalformedRaise) {
    constexpr const char* kMalformed = " is not Z, +hh:mm, +hhmm or +hh (or the same with -)";
    // The form is checked before the range. "+99:999999" is reported as malformed because it has
    // too many digits, while "+99:00" has a valid form and fails on its hours. The limit includes
    // the minutes: "+14:00" is accepted, but "+14:01" is 841 minutes and is refused. The long
    // digit runs would overflow an int if they were converted before their length was checked.
    const std::string cases[][2] = {
        {"+992147483647", "the offset '+992147483647'" + std::string(kMalformed)},
        {"-992147483647", "the offset '-992147483647'" + std::string(kMalformed)},
        {"+99:999999", "the offset '+99:999999'" + std::string(kMalformed)},
        {"+01:00:00", "the offset '+01:00:00'" + std::string(kMalformed)},
        {"+1:00", "the offset '+1:00'" + std::string(kMalformed)},
        {"+01:", "the offset '+01:'" + std::string(kMalformed)},
        {"+01:0", "the offset '+01:0'" + std::string(kMalformed)},
        {"+", "the offset '+'" + std::string(kMalformed)},
        {"+0x:00", "the offset '+0x:00'" + std::string(kMalformed)},
        {"Zulu", "the offset 'Zulu'" + std::string(kMalformed)},
        {"Z+01:00", "the offset 'Z+01:00'" + std::string(kMalformed)},
        {" +01:00", "the offset ' +01:00'" + std::string(kMalformed)},
        {"GMT", "the offset 'GMT'" + std::string(kMalformed)},
        {"+01:60", "the offset '+01:60' has more than 59 minutes"},
        {"-0099", "the offset '-0099' has more than 59 minutes"},
        {"+14:01", "the offset '+14:01' is more than 14 hours from UTC"},
        {"-15", "the offset '-15' is more than 14 hours from UTC"},
        {"+99:00", "the offset '+99:00' is more than 14 hours from UTC"},
    };
    for (const auto& [offset, message] : cases) {
        const std::string text = "ISODate(\"2020-01-01T00:00:00" + offset + "\")";
        // The row borrows its pointers from two strings that outlive the call.
        ExpectIsoDateError({text.c_str(), message.c_str()});
    }
}

TEST(ShellDateTextTest, UnreadableIsoDatesRaise) {
    constexpr const char* kDate = "the date is not written as yyyy-mm-dd";
    constexpr const char* kTime = "the time is not written as hh:mm, hh:mm:ss or hh:mm:ss.fff";
    // The reason depends on where reading stops. In "05:06:0799999999999" the seconds take two
    // digits and the rest is judged as an offset. Digits in the right places with impossible
    // values, such as 30 February or hour 25, pass the check of the form and are refused when the
    // value is encoded. The encoder's message then lists the fields, with 0 for seconds that were
    // not written.
    const TErrorCase cases[] = {
        {R"(ISODate("abcd-03-04"))", kDate},
        {R"(ISODate("2021-xx-04"))", kDate},
        {R"(ISODate("2021-3-04"))", kDate},
        {R"(ISODate("21-03-04"))", kDate},
        {R"(ISODate(" 2021-03-04"))", kDate},
        {R"(ISODate("+2021-03-04"))", kDate},
        {R"(ISODate("99999-01-01T00:00:00Z"))", kDate},
        {R"(ISODate("2147483648-01-01"))", kDate},
        {R"(ISODate(""))", kDate},
        {R"(ISODate("2021-03-04T5:06"))", kTime},
        {R"(ISODate("2021-03-04T05"))", kTime},
        {R"(ISODate("2021-03-04T"))", kTime},
        {R"(ISODate("2021-03-04T05:06:"))", kTime},
        {R"(ISODate("2021-03-04T05:06:07."))", kTime},
        {R"(ISODate("2021-03-04T05:06:07.Z"))", kTime},
        {R"(ISODate("2021-03-04T0506"))", kTime},
        {R"(ISODate("2021-03-04T05:06:0799999999999"))",
         "the offset '99999999999' is not Z, +hh:mm, +hhmm or +hh (or the same with -)"},
        {R"(ISODate("2021-03-04 05:06:07"))", "unexpected ' 05:06:07' after the date"},
        {R"(ISODate("2021-03-04Z"))", "unexpected 'Z' after the date"},
        {R"(ISODate("2021-02-30"))", "Invalid argument to date encode: year 2021, month 2, day 30"},
        {R"(ISODate("0000-01-01"))", "Invalid argument to date encode: year 0, month 1, day 1"},
        {R"(ISODate("2021-03-04T25:00:00Z"))",
         "Invalid argument to time encode: hour 25, minute 0, second 0, nanosecond 0"},
        {R"(ISODate("2021-03-04T23:60Z"))",
         "Invalid argument to time encode: hour 23, minute 60, second 0, nanosecond 0"},
    };
    for (const TErrorCase& row : cases) {
        ExpectIsoDateError(row);
    }
}

TEST(ShellDateTextTest, TextsNotInTheIsoDateFormRaise) {
    // Here the wrapper itself is wrong, through single quotes, a missing bracket, text before or
    // after it, or one quotation mark that cannot both open and close. The message names the
    // expected form and gives no further reason.
    const char* cases[] = {
        "ISODate('2021-03-04')", "ISODate(\"2021-03-04\"", "ISODate(\")", "ISODate(2021)",
        "new ISODate(\"2021-03-04\")", "ISODate(\"2021-03-04\") and more", "",
    };
    for (const char* text : cases) {
        try {
            ParseIsoDateText(text);
            ADD_FAILURE() << "no error for " << text;
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.what(), "'" + std::string(text) + "' is not a date written as ISODate(\"...\")");
        }
    }
}

TEST(ShellDateTextTest, TheTextBetweenTheQuotesReadsAlone) {
    // The sign covers hours and minutes together: -(60 + 30) = -90.
    EXPECT_EQ(ParseIsoDate("2021-03-04T05:06:07.123-01:30"),
              (TDateParseResult{{2021, 3, 4, 5, 6, 7, 123'000'000}, true, -90}));
    try {
        // The offset's own message arrives bare, without the "is not a valid ISODate" introduction
        // that the wrapped form puts before it.
        ParseIsoDate("2020-01-01T00:00:00+99:999999");
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(),
                     "the offset '+99:999999' is not Z, +hh:mm, +hhmm or +hh (or the same with -)");
    }
}

TEST(ShellDateTextTest, DateTripleIsYearMonthDayAtMidnight) {
    // Months count from 1, so 3 is March, and blanks around the numbers are ignored. No time is
    // given, which leaves midnight.
    EXPECT_EQ(ParseDateTriple("2021, 3, 4"), TDateTimeValue::Encode(2021, 3, 4));
    EXPECT_EQ(ParseDateTriple("2021,12,31"), TDateTimeValue::Encode(2021, 12, 31));
    EXPECT_EQ(ParseDateTriple(" 1999 , 1 , 1 "), TDateTimeValue::Encode(1999, 1, 1));
}

TEST(ShellDateTextTest, UnreadableDateTriplesRaise) {
    // The text is split at its first two commas and the rest belongs to the day, so a fourth
    // number shows up as '4, 5'. A missing part is read as an empty text and reported as ''.
    // Numbers that are whole but impossible as a date get the encoder's message.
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
            // Both sides are C strings, so this form is needed to compare their characters.
            EXPECT_STREQ(error.what(), row.Message) << row.Text;
        }
    }
}

}  // namespace
}  // namespace stilbrook
