/*
 * Exercises the SQL Server variant of the date parser: how it rewrites a text before reading it,
 * and how it presents its layouts. Normalising replaces month names with numbers and drops
 * weekdays and numeric zones, and the result is then read under the same layout. Layouts have an
 * internal spelling (hh24, f) and a display spelling (hh, n), and the tests follow the translation
 * both ways. The locale is passed to the constructor, so German and Korean words are tested
 * without touching the system's settings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "base/RttiUtil.h"
#include "parsing/MsSqlDateFormatParser.h"
#include "parsing/ParsingRegistration.h"
#include "platform/LocaleInfo.h"

namespace stilbrook {
namespace {

// Replaces the month names alone and keeps the rest of the classic locale. "Mär" is the beginning
// of "März", and "Mai" is both the short and the long name, which makes these names useful for
// matching.
TLocaleInfo GermanMonths() {
    TLocaleInfo info = TLocaleInfo::Classic();
    info.ShortMonthNames = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                            "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    info.LongMonthNames = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                           "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    return info;
}

// The words for the two halves of the day are several bytes long in UTF-8, unlike the two-letter
// AM and PM they stand for.
TLocaleInfo KoreanDayHalves() {
    TLocaleInfo info = TLocaleInfo::Classic();
    info.TimeAMString = "오전";
    info.TimePMString = "오후";
    return info;
}

struct TNormalizeCase {
    const char* Layout;
    const char* Value;
    const char* Expected;
};

TEST(MsSqlDateFormatParserTest, NormalisationLeavesNumbersWithoutWordsOrZones) {
    TMsSqlDateFormatParser parser(TLocaleInfo::Classic());
    // The month number gets no leading zero while the day keeps its own: "04 Mar 2021" becomes "04
    // 3 2021". In the ISODate rows the wrapper goes and so does "+01:00", but a closing "Z" stays,
    // as does the literal UTC of a layout that spells it. The last row has nothing to translate
    // and must come back unchanged.
    const TNormalizeCase cases[] = {
        {"dd mon yyyy", "04 Mar 2021", "04 3 2021"},
        {"dd mon yyyy", "04 March 2021", "04 3 2021"},
        {"mon dd yyyy hh:miAM", "Mar 04 2021 05:06PM", "3 04 2021 05:06pm"},
        {"dy, dd mon yyyy", "Thu, 04 Mar 2021", "04 3 2021"},
        {"dy, dd mon yyyy hh24:mi:ss TZR", "Thu, 04 Mar 2021 05:06:07 +0100", "04 3 2021 05:06:07"},
        {"dy mon dd yyyy hh24:mi:ss GMTTZR", "Thu Mar 04 2021 05:06:07 GMT+0100", "3 04 2021 05:06:07"},
        {"yyyy-mm-ddThh24:mi:ssTZR", "2021-03-04T05:06:07+01:00", "2021-03-04T05:06:07"},
        {"yyyy-mm-dd hh24:mi:ss.fffffff TZR", "2021-03-04 05:06:07.1234567 -05:00",
         "2021-03-04 05:06:07.1234567"},
        {"ISODate", R"(ISODate("2021-03-04T05:06:07.123+01:00"))", "2021-03-04T05:06:07.123"},
        {"ISODate", R"(ISODate("2021-03-04T05:06:07.123Z"))", "2021-03-04T05:06:07.123Z"},
        {"yyyy-mm-dd hh24:mi:ss UTC", "2021-03-04 05:06:07 UTC", "2021-03-04 05:06:07 UTC"},
        {"yyyy-mm-dd hh24:mi:ss", "2021-03-04 05:06:07", "2021-03-04 05:06:07"},
    };
    for (const TNormalizeCase& row : cases) {
        // The value is the first argument and the layout the second, the reverse of their order in
        // the row.
        EXPECT_EQ(parser.NormalizeText(row.Value, row.Layout), row.Expected) << row.Layout;
    }
}

TEST(MsSqlDateFormatParserTest, NormalisationTranslatesLocaleWords) {
    TMsSqlDateFormatParser german(GermanMonths());
    // The long name must be replaced whole: putting 3 in place of the short "Mär" alone would
    // leave a stray "z" behind.
    EXPECT_EQ(german.NormalizeText("04 März 2021", "dd mon yyyy"), "04 3 2021");
    EXPECT_EQ(german.NormalizeText("04 Mai 2021", "dd mon yyyy"), "04 5 2021");
    EXPECT_EQ(german.NormalizeText("04-Dez-21", "dd-mon-yy"), "04-12-21");
    TMsSqlDateFormatParser korean(KoreanDayHalves());
    // The AM in the layout marks the place of either half of the day, so the afternoon word
    // becomes PM there and the morning word becomes AM.
    EXPECT_EQ(korean.NormalizeText("2021/03/04 오후 05:06:07", "yyyy/mm/dd AM hh:mi:ss"),
              "2021/03/04 PM 05:06:07");
    EXPECT_EQ(korean.NormalizeText("05:06:07 오전", "hh24:mi:ss AM"), "05:06:07 AM");
    // A layout without a day half is left alone.
    EXPECT_EQ(korean.NormalizeText("오후", "yyyy-mm-dd"), "오후");
}

TEST(MsSqlDateFormatParserTest, NormalisedTextIsReadByTheParser) {
    TMsSqlDateFormatParser korean(KoreanDayHalves());
    const std::string text = korean.NormalizeText("2021/03/04 오후 05:06:07", "yyyy/mm/dd AM hh:mi:ss");
    // Reading goes through the same layout as normalising. The PM put in place of the Korean word
    // turns hour 5 into 17.
    EXPECT_EQ(korean.ParseWithFormat(text, "yyyy/mm/dd AM hh:mi:ss").Value,
              TDateTimeValue::Encode(2021, 3, 4, 17, 6, 7));
}

// One layout in its internal spelling and the name a user sees for it. The test goes through the
// pair in both directions.
struct TNameCase {
    const char* Layout;
    const char* Display;
};

TEST(MsSqlDateFormatParserTest, LayoutsAreShownUnderSqlServerNames) {
    TMsSqlDateFormatParser parser(TLocaleInfo::Classic());
    // The last row keeps its "hh" both ways because it is a twelve-hour layout. Going back
    // therefore cannot be a plain replacement of "hh" with "hh24".
    const TNameCase cases[] = {
        {"yyyy-mm-dd hh24:mi:ss.fff", "yyyy-mm-dd hh:mi:ss.nnn"},
        {"yyyy-mm-dd hh24:mi:ss.fffffffff", "yyyy-mm-dd hh:mi:ss.nnnnnnnnn"},
        {"dd/mon/yyyy:hh24:mi:ss TZR", "dd/mon/yyyy:hh:mi:ss TZR"},
        {"yyyymmddhh24miss", "yyyymmddhhmiss"},
        {"mon dd yyyy hh:miAM", "mon dd yyyy hh:miAM"},
    };
    for (const TNameCase& row : cases) {
        EXPECT_EQ(parser.TranslateFormatName(row.Layout), row.Display);
        EXPECT_EQ(parser.FormatOfDisplayName(row.Display), row.Layout);
    }
    // TranslateFormatBack leaves this display name as it is, whereas FormatOfDisplayName turns the
    // same text into the layout with hh24 and fff.
    EXPECT_EQ(parser.TranslateFormatBack("yyyy-mm-dd hh:mi:ss.nnn"), "yyyy-mm-dd hh:mi:ss.nnn");
}

TEST(MsSqlDateFormatParserTest, FormatNamesAreTheTranslatedCatalogue) {
    TMsSqlDateFormatParser parser(TLocaleInfo::Classic());
    const std::vector<std::string>& names = parser.FormatNames();
    // Asserted first, because the fixed positions read below would be out of bounds in a shorter
    // list.
    ASSERT_EQ(names.size(), 86u);
    EXPECT_EQ(names[0], "Auto Detect");
    EXPECT_EQ(names[10], "hh:mi:ss");
    EXPECT_EQ(names[24], "yyyy-mm-dd hh:mi:ss.nnn");
    // A set drops duplicates, so equal sizes mean that no two layouts share a display name.
    // Otherwise a name could not be taken back to a single layout.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](const std::string& name) {
        return name.find("hh24") != std::string::npos || name.find('f') != std::string::npos;
    }));
}

TEST(MsSqlDateFormatParserTest, DisplayFormatIsTranslated) {
    TMsSqlDateFormatParser parser(TLocaleInfo::Classic());
    EXPECT_EQ(parser.DetectDisplayFormat("2021-03-04 05:06:07.123"), "yyyy-mm-dd hh:mi:ss.nnn");
    // A text that fits no layout still gets a display format, the plain date and time, rather than
    // an empty name or an error.
    EXPECT_EQ(parser.DetectDisplayFormat("not a date"), "yyyy-mm-dd hh:mi:ss");
}

TEST(MsSqlDateFormatParserTest, ConvertFormatsAreTheLayoutsWithWordsZonesOrWeekdays) {
    TMsSqlDateFormatParser parser(TLocaleInfo::Classic());
    // The list holds layouts in their internal spelling, with hh24, so they must be looked up that
    // way and not by display name.
    const std::vector<std::string>& formats = parser.ConvertFormats();
    auto has = [&](const char* layout) {
        return std::find(formats.begin(), formats.end(), layout) != formats.end();
    };
    EXPECT_TRUE(has("dd mon yyyy"));
    EXPECT_TRUE(has("mon dd yyyy hh:miAM"));
    EXPECT_TRUE(has("ISODate"));
    EXPECT_TRUE(has("yyyy-mm-ddThh24:mi:ssTZR"));
    EXPECT_TRUE(has("dy, dd mon yyyy"));
    EXPECT_FALSE(has("yyyy-mm-dd"));
    EXPECT_FALSE(has("yyyy-mm-ddThh24:mi:ss.fff"));
}

TEST(MsSqlDateFormatParserTest, IsCreatedByItsQualifiedName) {
    // Registration has to come before the lookups by name that follow.
    RegisterParsingClasses();
    const std::string name = "UMsSqlDateFormatParser.TMsSqlDateFormatParser";
    ASSERT_TRUE(TRttiUtil::IsRegistered(name));
    // The object is held through its base class, so the SQL Server names expected below also show
    // that calls through the base reach the derived behaviour.
    std::unique_ptr<TDateFormatParser> parser =
        TRttiUtil::CreateAs<TDateFormatParser>(name, "TDateFormatParser");
    EXPECT_EQ(parser->ClassName(), "TMsSqlDateFormatParser");
    EXPECT_EQ(parser->TranslateFormatName("hh24:mi:ss.fff"), "hh:mi:ss.nnn");
    EXPECT_EQ(parser->FormatNames()[10], "hh:mi:ss");
}

}  // namespace
}  // namespace stilbrook
