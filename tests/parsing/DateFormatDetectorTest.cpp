/*
 * Checks which layout name the detector gives for a date text, where the catalogue's order settles
 * ties. One table pairs a value with each catalogue layout; the first test proves that the table
 * and the catalogue agree in length and order, which lets the second claim to cover each layout.
 * The remaining tests deal with ambiguous values, the clean-up before matching, plain numbers
 * taken as spreadsheet dates, and looking a layout up by name.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "parsing/DateFormatDetector.h"
#include "parsing/DateLayoutCatalogue.h"

namespace stilbrook {
namespace {

// Layout is the name that Detect should return. Besides catalogue names this can be "Excel Date",
// "Excel DateTime" or "Cannot Detect", none of which is a catalogue entry.
struct TDetectCase {
    const char* Value;
    const char* Layout;
};

// One value per catalogue layout, in catalogue order. Each value was chosen
// so that no earlier layout matches it (a day above 12, a year beyond 31 ...).
const TDetectCase kOnePerLayout[] = {
    {"04/Mar/2021:05:06:07 +0100", "dd/mon/yyyy:hh24:mi:ss TZR"},
    {"Mar 04 2021 05:06PM", "mon dd yyyy hh:miAM"},
    {"03/04/2021", "mm/dd/yyyy"},
    {"2021.03.04", "yyyy.mm.dd"},
    {"31/03/2021", "dd/mm/yyyy"},
    {"04.03.2021", "dd.mm.yyyy"},
    {"04-03-2021", "dd-mm-yyyy"},
    {"04 Mar 2021", "dd mon yyyy"},
    {"Mar 04, 2021", "mon dd, yyyy"},
    {"05:06:07", "hh24:mi:ss"},
    {"Mar 04 2021 05:06:07:123PM", "mon dd yyyy hh:mi:ss:fffAM"},
    {"03-31-2021", "mm-dd-yyyy"},
    {"2021/03/04", "yyyy/mm/dd"},
    {"20210304", "yyyymmdd"},
    {"20210304050607", "yyyymmddhh24miss"},
    {"04 Mar 2021 05:06:07:123", "dd mon yyyy hh24:mi:ss:fff"},
    {"05:06:07:123", "hh24:mi:ss:fff"},
    {"05:06:07 PM", "hh24:mi:ss AM"},
    {"2021-03-04 05:06:07", "yyyy-mm-dd hh24:mi:ss"},
    {"2021-03-04 05:06", "yyyy-mm-dd hh24:mi"},
    {"20210304 05:06:07", "yyyymmdd hh24:mi:ss"},
    {"2021-03-04 05:06:07.1", "yyyy-mm-dd hh24:mi:ss.f"},
    {"2021-03-04 05:06:07.12", "yyyy-mm-dd hh24:mi:ss.ff"},
    {"2021-03-04 05:06:07.123", "yyyy-mm-dd hh24:mi:ss.fff"},
    {"2021-03-04T05:06:07.123", "yyyy-mm-ddThh24:mi:ss.fff"},
    {"2021/03/04 05:06:07.123", "yyyy.mm.dd hh24:mi:ss.fff"},
    {"2021 03 04 05:06:07", "yyyy mm dd hh24:mi:ss"},
    {"03/04/21", "mm/dd/yy"},
    {"21.03.04", "yy.mm.dd"},
    {"31/03/21", "dd/mm/yy"},
    {"04.03.99", "dd.mm.yy"},
    {"04-03-21", "dd-mm-yy"},
    {"04 Mar 21", "dd mon yy"},
    {"Mar 04, 21", "mon dd, yy"},
    {"03-31-21", "mm-dd-yy"},
    {"99/03/04", "yy/mm/dd"},
    {"210304", "yymmdd"},
    {"202103", "yyyymm"},
    {"2021-03", "yyyy-mm"},
    {"03/04/21 05:06:07 PM", "mm/dd/yy hh:mi:ss AM"},
    {"2021-03-04", "yyyy-mm-dd"},
    {"31/03/2021 05:06:07", "dd/mm/yyyy hh24:mi:ss"},
    {"03.04.2021 05.06.07", "mm.dd.yyyy hh24.mi.ss"},
    {"2021/03/04 05:06", "yyyy/mm/dd hh24:mi"},
    {"31/03/2021 05:06", "dd/mm/yyyy hh24:mi"},
    {"04-Mar-21", "dd-mon-yy"},
    {"2021/03/04 PM 05:06:07", "yyyy/mm/dd AM hh:mi:ss"},
    {"2021-03-04 PM 05:06:07", "yyyy-mm-dd AM hh:mi:ss"},
    {"2021-03-04-05.06.07.123456", "yyyy-mm-dd-hh24.mi.ss.ffffff"},
    {"2021-03-04 05:06:07.123456", "yyyy-mm-dd hh24:mi:ss.ffffff"},
    {"2021-03-04 05:06:07.1234567", "yyyy-mm-dd hh24:mi:ss.fffffff"},
    {"2021-03-04 05:06:07.123456789", "yyyy-mm-dd hh24:mi:ss.fffffffff"},
    {"2021-03-04 05:06:07.1234567 +01:00", "yyyy-mm-dd hh24:mi:ss.fffffff TZR"},
    {"2021-03-04 05:06:07.123456+01:00", "yyyy-mm-dd hh24:mi:ss.ffffffTZR"},
    {"Thu, 04 Mar 2021", "dy, dd mon yyyy"},
    {"Thu, 04 Mar 2021 05:06:07 +0100", "dy, dd mon yyyy hh24:mi:ss TZR"},
    {"Thu Mar 04 2021 05:06:07 GMT+0100", "dy mon dd yyyy hh24:mi:ss GMTTZR"},
    {"Thu Mar 04 05:06:07 +0100 2021", "dy mon dd hh24:mi:ss TZR yyyy"},
    {"ISODate(\"2021-03-04T05:06:07Z\")", "ISODate"},
    {"2021-03-04 05:06:07+01:00", "yyyy-mm-dd hh24:mi:ssTZR"},
    {"2021-03-04 05:06:07Z", "yyyy-mm-dd hh24:mi:ssZ"},
    {"2021-03-04T05:06:07Z", "yyyy-mm-ddThh24:mi:ssZ"},
    {"2021-03-04T05:06:07.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ"},
    {"2021-03-04T05:06:07.123456Z", "yyyy-mm-ddThh24:mi:ss.ffffffZ"},
    {"2021-03-04T05:06:07.123456", "yyyy-mm-ddThh24:mi:ss.ffffff"},
    {"2021-03-04T05:06:07", "yyyy-mm-ddThh24:mi:ss"},
    {"2021-03-04T05:06:07+01:00", "yyyy-mm-ddThh24:mi:ssTZR"},
    {"2021-03-04T05:06:07.123+01:00", "yyyy-mm-ddThh24:mi:ss.fffTZR"},
    {"04.03.2021.", "dd.mm.yyyy."},
    {"04.03.2021. 05:06:07", "dd.mm.yyyy. hh24:mi:ss"},
    {"04.03.2021 05:06:07", "dd.mm.yyyy hh24:mi:ss"},
    {"2021/03/04 05:06:07", "yyyy/mm/dd hh24:mi:ss"},
    {"03/04/21 05:06:07", "mm/dd/yy hh24:mi:ss"},
    {"21-03-04 05:06", "dd-mm-yy hh24:mi"},
    {"03/04/2021 05:06:07 PM", "mm/dd/yyyy hh:mi:ss AM"},
    {"31/03/2021 05:06:07 PM", "dd/mm/yyyy hh:mi:ss AM"},
    {"03/04/21 05:06 PM", "mm/dd/yy hh:mi AM"},
    {"31/03/2021 05.06", "dd/mm/yyyy hh24.mi"},
    {"2021_03_04_05:06:07", "yyyy_mm_dd_hh24:mi:ss"},
    {"2021_03_04 05:06:07", "yyyy_mm_dd hh24:mi:ss"},
    {"2021_03_04 05_06_07", "yyyy_mm_dd hh24_mi_ss"},
    {"2021:03:04", "yyyy:mm:dd"},
    {"2021:03:04 05:06:07", "yyyy:mm:dd hh24:mi:ss"},
    {"2021:03:04 05:06:07+01:00", "yyyy:mm:dd hh24:mi:ssTZR"},
    {"2021-03-04 05:06:07 UTC", "yyyy-mm-dd hh24:mi:ss UTC"},
};

// A layout added to the catalogue needs a row at the same position in the table; one in the wrong
// place fails here with its row number, counted from 1.
TEST(DateFormatDetectorTest, TableCoversEveryCatalogueLayoutInOrder) {
    const TDateLayoutCatalogue& catalogue = TDateLayoutCatalogue::Instance();
    // An ASSERT, because the loop indexes the table by the catalogue's count and would read past
    // its end if the catalogue were longer.
    ASSERT_EQ(std::size(kOnePerLayout), catalogue.Count());
    for (std::size_t i = 0; i < catalogue.Count(); ++i) {
        EXPECT_EQ(kOnePerLayout[i].Layout, catalogue.Layout(i).Name) << "row " << i + 1;
    }
}

// The values depend on the order of the layouts. For example, dd-mm-yyyy comes before mm-dd-yyyy,
// so the latter is tested with 03-31-2021, where 31 can't be a month. Likewise 202103 reaches
// yyyymm because yymmdd would read 21 as the month. Moving a layout can therefore change the
// result for other rows too.
TEST(DateFormatDetectorTest, EachLayoutDetectsItsOwnValue) {
    // One detector serves the whole table, so a result must not depend on the values tried before
    // it.
    TDateFormatDetector detector;
    for (const TDetectCase& row : kOnePerLayout) {
        EXPECT_EQ(detector.Detect(row.Value), row.Layout) << row.Value;
    }
}

// Values that several layouts accept go to the earliest of them.
TEST(DateFormatDetectorTest, FirstMatchingLayoutWins) {
    // The order can give a surprising reading: 04.03.21 is taken as 21 March 2004, since yy.mm.dd
    // comes before dd.mm.yy. In 21/03/04 the 21 can't be a month, which rules out mm/dd/yy and
    // leaves dd/mm/yy as the first match. 201203 passes as year 20, month 12, day 03 before yyyymm
    // gets its turn.
    const TDetectCase cases[] = {
        {"2021-03-04 05:06:07", "yyyy-mm-dd hh24:mi:ss"},             // not "yyyy-mm-dd hh24:mi:ssTZR"
        {"2021-03-04T05:06:07.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ"},   // the Z-less layout needs $ after the digits
        {"03-04-2021", "dd-mm-yyyy"},                                 // also "mm-dd-yyyy", which comes later
        {"04.03.21", "yy.mm.dd"},                                     // also "dd.mm.yy"
        {"21/03/04", "dd/mm/yy"},                                     // also "yy/mm/dd"
        {"201203", "yymmdd"},                                         // also "yyyymm"
        {"2021-03-04 05:06:07.123", "yyyy-mm-dd hh24:mi:ss.fff"},     // also the loose-dot layout
        {"2021x03x04 05:06:07.123", "yyyy.mm.dd hh24:mi:ss.fff"},     // its date dots match anything
    };
    TDateFormatDetector detector;
    for (const TDetectCase& row : cases) {
        EXPECT_EQ(detector.Detect(row.Value), row.Layout) << row.Value;
    }
}

TEST(DateFormatDetectorTest, ValueIsTrimmedUpperCasedAndUnquoted) {
    // Quotes come off as a pair around the whole value, double ones first and then single ones. So
    // "'2021-03-04'" loses both layers, while '"2021-03-04"' has no outer double quotes at the
    // first step, loses its single ones at the second and is left with double quotes that no
    // layout matches. An opening quote without its partner stays and fails too. The quotes inside
    // isodate(...) are part of that layout and are not at the ends of the value.
    const TDetectCase cases[] = {
        {"  2021-03-04T05:06:07  ", "yyyy-mm-ddThh24:mi:ss"},
        {"2021-03-04t05:06:07z", "yyyy-mm-ddThh24:mi:ssZ"},
        {"2021-03-04 05:06:07 utc", "yyyy-mm-dd hh24:mi:ss UTC"},
        {"thu mar 04 2021 05:06:07 gmt+0100", "dy mon dd yyyy hh24:mi:ss GMTTZR"},
        {"\"2021-03-04\"", "yyyy-mm-dd"},
        {"'2021-03-04'", "yyyy-mm-dd"},
        {"\"'2021-03-04'\"", "yyyy-mm-dd"},
        {"'\"2021-03-04\"'", "Cannot Detect"},  // single quotes are removed after double ones
        {"\"2021-03-04", "Cannot Detect"},
        {"isodate(\"2021-03-04\")", "ISODate"},
    };
    TDateFormatDetector detector;
    for (const TDetectCase& row : cases) {
        EXPECT_EQ(detector.Detect(row.Value), row.Layout) << row.Value;
    }
}

TEST(DateFormatDetectorTest, SpreadsheetNumbersAreTestedOnTheValueAsGiven) {
    // The number tests see the blanks that the layouts don't: 44259 is a date, but the same digits
    // with a blank before or after are not. At least one digit must stand before the dot, so .5
    // fails, while 12. passes with none after it. Five digits before the dot are accepted and six
    // are not, which leaves six-digit whole numbers such as 201203 to the catalogue; 999999 fails
    // there because 99 is no month.
    const TDetectCase cases[] = {
        {"12.5", "Excel DateTime"},
        {"44259.25", "Excel DateTime"},
        {"12.", "Excel DateTime"},
        {"0.25", "Excel DateTime"},  // the date-time test comes before the time test
        {"7", "Excel Date"},
        {"44259", "Excel Date"},
        {"123456.5", "Cannot Detect"},  // six digits before the dot
        {"999999", "Cannot Detect"},    // six digits, neither yymmdd nor yyyymm
        {" 44259", "Cannot Detect"},
        {"44259 ", "Cannot Detect"},
        {".5", "Cannot Detect"},
        {"-5", "Cannot Detect"},
        {"", "Cannot Detect"},
        {"hello", "Cannot Detect"},
        {"2021-13-04", "Cannot Detect"},
    };
    TDateFormatDetector detector;
    for (const TDetectCase& row : cases) {
        // The brackets make outer blanks and the empty value visible in a failure message.
        EXPECT_EQ(detector.Detect(row.Value), row.Layout) << "[" << row.Value << "]";
    }
}

TEST(DateFormatDetectorTest, CatalogueNamesAreUnique) {
    const TDateLayoutCatalogue& catalogue = TDateLayoutCatalogue::Instance();
    std::set<std::string> names;
    for (std::size_t i = 0; i < catalogue.Count(); ++i) {
        // insert reports false in second when the name is already there. Names must be unique
        // because IndexOf has nothing else to go by: with a duplicate, one of the two layouts
        // could not be found at its own index.
        EXPECT_TRUE(names.insert(catalogue.Layout(i).Name).second) << catalogue.Layout(i).Name;
        EXPECT_EQ(catalogue.IndexOf(catalogue.Layout(i).Name), i);
    }
    // Lookup by name is case-sensitive, unlike the matching of values, and an unknown name gives
    // npos.
    EXPECT_EQ(catalogue.IndexOf("YYYY-MM-DD"), TDateLayoutCatalogue::npos);
}

}  // namespace
}  // namespace stilbrook
