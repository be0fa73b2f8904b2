/*
 * Checks a quick reader of ISO-style date texts against the general layout parser. A table of
 * layouts drives the comparison: sample texts are written to suit a row, read by both readers and
 * compared as Unix milliseconds. A second test hands the quick reader texts it must answer with an
 * empty optional, and a third does the same for layout names. The samples come from a seeded
 * generator, so a failing text turns up again on the next run with the same standard library.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "parsing/DateFormatParser.h"
#include "parsing/IsoDateText.h"
#include "platform/LocaleInfo.h"

namespace stilbrook {
namespace {

/// The layouts with a quick reading, the character between date and time,
/// and the fraction digits each writes.
struct LayoutCase {
    const char* Layout;
    // Has no effect in the row for the date alone, because Text then writes no time.
    char Separator;
    int FractionDigits;  ///< -1: the date alone
};

// The separator and the digit count repeat what the layout string spells, and nothing derives them
// from it. They must be kept in step by hand: a row with "fff" needs 3, or its generated texts
// would not suit its own layout.
constexpr LayoutCase kLayouts[] = {
    {"yyyy-mm-dd", ' ', -1},
    {"yyyy-mm-dd hh24:mi:ss", ' ', 0},
    {"yyyy-mm-dd hh24:mi:ss.f", ' ', 1},
    {"yyyy-mm-dd hh24:mi:ss.ff", ' ', 2},
    {"yyyy-mm-dd hh24:mi:ss.fff", ' ', 3},
    {"yyyy-mm-dd hh24:mi:ss.ffffff", ' ', 6},
    {"yyyy-mm-dd hh24:mi:ss.fffffff", ' ', 7},
    {"yyyy-mm-dd hh24:mi:ss.fffffffff", ' ', 9},
    {"yyyy-mm-ddThh24:mi:ss", 'T', 0},
    {"yyyy-mm-ddThh24:mi:ss.fff", 'T', 3},
    {"yyyy-mm-ddThh24:mi:ss.ffffff", 'T', 6},
};

// Fields are padded with zeros to the fixed widths of the layouts, so year 1 is written "0001".
// The fraction must hold at least as many characters as the digits asked for.
std::string Text(int y, int mo, int d, int h, int mi, int s, const std::string& fraction, int digits,
                 char separator) {
    char text[64];
    if (digits < 0) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, mo, d);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d", y, mo, d, separator, h, mi, s);
    }
    std::string result = text;
    // The fraction is cut, not rounded: "999999999" at 3 digits gives ".999" and never carries
    // into the seconds. At 0 digits no point is written either.
    if (digits > 0) result += "." + fraction.substr(0, static_cast<std::size_t>(digits));
    return result;
}

/// Edge values and a seeded sample of valid dates and times in each layout.
std::vector<std::string> ValidTexts(int digits, char separator) {
    auto text = [&](int y, int mo, int d, int h, int mi, int s, const char* fraction) {
        return Text(y, mo, d, h, mi, s, fraction, digits, separator);
    };
    // The edges are the first and last year, both sides of the Unix epoch, leap days, the last
    // February day of 1900 (not a leap year) and fractions with leading zeros. The text just
    // before 1970 matters because its count is negative, where cutting toward zero and rounding
    // down give different milliseconds.
    std::vector<std::string> texts = {
        text(1, 1, 1, 0, 0, 0, "000000000"),       text(9999, 12, 31, 23, 59, 59, "999999999"),
        text(1970, 1, 1, 0, 0, 0, "000000000"),    text(1969, 12, 31, 23, 59, 59, "999999999"),
        text(2000, 2, 29, 12, 0, 0, "500000000"),  text(2024, 2, 29, 1, 2, 3, "123456789"),
        text(1900, 2, 28, 0, 0, 1, "000999999"),   text(1753, 1, 1, 0, 0, 0, "001000000"),
    };
    std::mt19937 random(20261213);
    auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int i = 0; i < 3000; ++i) {
        const int year = draw(1, 9999), month = draw(1, 12);
        // The day is drawn last because its upper bound depends on the year and month: 29 February
        // can come up in 2024 but not in 2023.
        const int day = draw(1, TDateTimeValue::DaysInMonth(year, month));
        std::string fraction;
        for (int f = 0; f < 9; ++f) fraction += static_cast<char>('0' + draw(0, 9));
        // The compiler may run the three draws in this call in a different order, but each value
        // stays within the range of its own field.
        texts.push_back(Text(year, month, day, draw(0, 23), draw(0, 59), draw(0, 59), fraction, digits, separator));
    }
    return texts;
}

TEST(IsoDateTextTest, ReadsEveryValidTextAsTheLayoutParserDoes) {
    TDateFormatParser parser(TLocaleInfo::Classic());
    for (const LayoutCase& layout : kLayouts) {
        SCOPED_TRACE(layout.Layout);
        const auto quick = TIsoDateText::ForLayout(layout.Layout);
        ASSERT_TRUE(quick.has_value());
        for (const std::string& text : ValidTexts(layout.FractionDigits, layout.Separator)) {
            const auto slow = parser.TryParseWithFormat(text, layout.Layout);
            // Asserted rather than expected, since reading an empty optional further down would be
            // undefined.
            ASSERT_TRUE(slow.has_value()) << text;
            const auto milliseconds = quick->Milliseconds(text);
            ASSERT_TRUE(milliseconds.has_value()) << text;
            // The comparison is in whole milliseconds. For layouts with 6, 7 or 9 digits it
            // therefore shows that both readers treat the finer digits alike, not that they keep
            // them.
            EXPECT_EQ(*milliseconds, slow->ToUnixMilliseconds()) << text;
        }
    }
}

TEST(IsoDateTextTest, LeavesEveryOtherTextToTheLayoutParser) {
    const auto dates = TIsoDateText::ForLayout("yyyy-mm-dd");
    const auto millis = TIsoDateText::ForLayout("yyyy-mm-dd hh24:mi:ss.fff");
    ASSERT_TRUE(dates && millis);
    // These cover months and days out of range, year 0, a missing digit, wrong separators, stray
    // blanks, a letter among the digits, an empty text and a time the layout does not have.
    const char* notDates[] = {"2001-13-01", "2001-00-10", "2001-02-30", "2001-02-00", "0000-01-01",
                              "2001-2-03",  "2001/02/03", " 2001-02-03", "2001-02-03 ", "2001-02-0x",
                              "",           "2001-02-03 10:00:00"};
    for (const char* text : notDates) EXPECT_FALSE(dates->Milliseconds(text)) << text;
    // Some of these have exactly the 23 characters of a valid text, such as the one with two
    // blanks and two fraction digits, so a check of the length alone would let them through. 29
    // February fails because 2001 is not a leap year.
    const char* notTimes[] = {
        "2001-02-03 24:00:00.000",  "2001-02-03 10:60:00.000", "2001-02-03 10:00:60.000",
        "2001-02-03t10:00:00.000",  "2001-02-03  10:00:00.00", "2001-02-03T10:00:00.000",
        "2001-02-03T10:00:00.000Z", "2001-02-03 10:00:00.12",  "2001-02-03 10:00:00.1234",
        "2001-02-03 10:00:00,123",  "2001-02-03 10:00:00.12a", "2001-02-29 10:00:00.000",
        "2001-02-03 1:00:00.000",   "2001-02-03",
    };
    for (const char* text : notTimes) EXPECT_FALSE(millis->Milliseconds(text)) << text;
}

TEST(IsoDateTextTest, KnowsOnlyTheLayoutsOfTheReadersForms) {
    for (const LayoutCase& layout : kLayouts) EXPECT_TRUE(TIsoDateText::ForLayout(layout.Layout)) << layout.Layout;
    // Near misses of the accepted layouts: four fraction digits, a point with no digits, a time
    // without seconds, a zone at the end or another separator. A match on the beginning of the
    // name would wrongly accept several of them.
    for (const char* other : {"", "yyyy-mm-dd hh24:mi", "yyyy-mm-ddThh24:mi:ss.fffZ", "yyyy/mm/dd",
                              "yyyy-mm-ddXhh24:mi:ss", "yyyy-mm-dd hh24:mi:ss.ffff",
                              "yyyy-mm-dd hh24:mi:ss.fffffff TZR", "yyyy-mm-dd hh24:mi:ss.", "dd-mm-yyyy",
                              "yyyy-mm-dd hh24:mi:ssTZR"}) {
        EXPECT_FALSE(TIsoDateText::ForLayout(other)) << other;
    }
}

}  // namespace
}  // namespace stilbrook
