// Parsing of the stored text forms into wire values: exact numbers, dates
// and times, and declared SQL Server types.
#include <gtest/gtest.h>

#include <string>

#include "ExactNumber.h"
#include "SqlType.h"
#include "TemporalValue.h"

namespace stilbrook::tds {
namespace {

// Tables of texts are parsed and compared with exact results: numbers as a sign and a scaled
// integer, dates as days, ticks and an offset, types as a normalized declaration with its catalog
// figures. A rejected text gives an empty result, so each table loop asserts success before
// reading the value. Digits turns a 128-bit magnitude into decimal text, since no standard integer
// literal could hold the 38-digit expectation; its do-while makes zero "0" and not an empty
// string.
std::string Digits(UInt128 v) {
    std::string s;
    do {
        s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    } while (v != 0);
    return s;
}

// The magnitude is the value times ten to the scale, rounded without regard to sign: 123.455 at
// scale 2 is 12345.5 and becomes 12346, and so does -123.455. A negative value that rounds to zero
// loses its sign, as -0.0001 shows.
TEST(ExactNumber, ScalesAndRoundsHalfAwayFromZero) {
    const struct {
        const char* text;
        int scale;
        const char* magnitude;
        bool negative;
    } cases[] = {
        {"123.45", 2, "12345", false},       {"123.455", 2, "12346", false},
        {"-123.455", 2, "12346", true},      {"42", 4, "420000", false},
        {"1.5e+3", 0, "1500", false},        {"2.5E-2", 3, "25", false},
        {"-0.0001", 2, "0", false},          {"0.005", 2, "1", false},
        {"9999999999999999999999999999.9999999999", 10, "99999999999999999999999999999999999999", false},
        {"  7  ", 0, "7", false},
    };
    for (const auto& c : cases) {
        auto n = ExactNumber::Parse(c.text, c.scale);
        ASSERT_TRUE(n) << c.text;
        EXPECT_EQ(Digits(n->Magnitude()), c.magnitude) << c.text;
        EXPECT_EQ(n->Negative(), c.negative) << c.text;
    }
    for (const char* bad : {"", "abc", "1.2.3", "12x", "1e", "-"}) EXPECT_FALSE(ExactNumber::Parse(bad, 2)) << bad;
    // This value would still fit in 128 bits; it is refused because it has more than 38 decimal
    // digits.
    EXPECT_FALSE(ExactNumber::Parse("123456789012345678901234567890123456789", 0)) << "39 digits";
    // Precision counts the digits of the magnitude, so 1000 just fits four and 10000 does not.
    EXPECT_TRUE(ExactNumber::Parse("1000", 0)->FitsPrecision(4));
    EXPECT_FALSE(ExactNumber::Parse("10000", 0)->FitsPrecision(4));
}

// A tick is 100 ns, so 12:30:00.5 is 45000.5 seconds or 450005000000 ticks. A time without a date
// falls on 1900-01-01, day 693595. An offset is kept beside the written clock time and not applied
// to it: 04:05:06 gives the same ticks with -08:30 (-510 minutes) as with Z.
TEST(TemporalValue, ParsesStoredFormsIntoDaysTicksAndOffsets) {
    const struct {
        const char* text;
        int64_t daysSinceYearOne;
        int64_t ticks;
        int offset;
    } cases[] = {
        {"0001-01-01", 0, 0, 0},
        {"1900-01-01 00:00:00", 693595, 0, 0},
        {"9999-12-31 23:59:59.9999999", 3652058, 863999999999, 0},
        {"2024-02-29T12:30:00.5", 738944, 450005000000, 0},
        {"20240229", 738944, 0, 0},
        {"2001-02-03 04:05:06 -08:30", 730518, 147060000000, -510},
        {"2001-02-03 04:05:06Z", 730518, 147060000000, 0},
        {"13:14:15.123", 693595, 476551230000, 0},
    };
    for (const auto& c : cases) {
        auto v = TemporalValue::Parse(c.text);
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(v->DaysSinceYearOne(), c.daysSinceYearOne) << c.text;
        EXPECT_EQ(v->Ticks(), c.ticks) << c.text;
        EXPECT_EQ(v->OffsetMinutes(), c.offset) << c.text;
    }
    for (const char* bad : {"", "2024-13-01", "2024-01-01 25:00:00", "yesterday", "2024-01-01 10:00 +5"})
        EXPECT_FALSE(TemporalValue::Parse(bad)) << bad;
    // Shifting 01:00 back by 120 minutes crosses midnight, so the day must drop by one and the
    // ticks wrap to 23:00 instead of going negative.
    auto shifted = TemporalValue::Parse("2000-01-01 01:00:00")->ShiftedByMinutes(-120);
    EXPECT_EQ(shifted.DaysSinceYearOne(), TemporalValue::Parse("1999-12-31")->DaysSinceYearOne());
    EXPECT_EQ(shifted.Ticks(), 23LL * 3600 * 10000000);
}

// Lengths are in bytes, so nvarchar(50) reports 100, and -1 marks max. A missing length or scale
// is filled in, as in varchar(1) and datetimeoffset(7). For datetime2(3) the precision is the
// printed width: 19 characters, a point and 3 digits make 23.
TEST(SqlType, ParsesDeclarationsAndReportsCatalogFacts) {
    const struct {
        const char* declared;
        const char* declaration;
        int maxLength;
        int precision;
        int scale;
    } cases[] = {
        {"int", "int", 4, 10, 0},
        {"decimal blob(38,10)", "decimal(38,10)", 17, 38, 10},
        {"NVARCHAR(50)", "nvarchar(50)", 100, 0, 0},
        {"nvarchar max", "nvarchar(max)", -1, 0, 0},
        {"varchar", "varchar(1)", 1, 0, 0},
        {"datetime2(3)", "datetime2(3)", 7, 23, 3},
        {"datetimeoffset", "datetimeoffset(7)", 10, 34, 7},
        {"float(24)", "real", 4, 24, 0},
        {"money blob", "money", 8, 19, 4},
        {"sysname", "nvarchar(128)", 256, 0, 0},
        {"character varying(10)", "varchar(10)", 10, 0, 0},
    };
    for (const auto& c : cases) {
        auto t = SqlType::Parse(c.declared);
        ASSERT_TRUE(t) << c.declared;
        EXPECT_EQ(t->Declaration(), c.declaration) << c.declared;
        EXPECT_EQ(t->MaxLength(), c.maxLength) << c.declared;
        EXPECT_EQ(t->CatalogPrecision(), c.precision) << c.declared;
        EXPECT_EQ(t->CatalogScale(), c.scale) << c.declared;
    }
    // An unknown or empty type name gives no result; there is no fallback type.
    EXPECT_FALSE(SqlType::Parse("geography"));
    EXPECT_FALSE(SqlType::Parse(""));
}

}  // namespace
}  // namespace stilbrook::tds
