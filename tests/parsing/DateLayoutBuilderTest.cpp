/*
 * Checks how a layout name such as "yyyy-mm-dd" becomes a regular expression and a list of tokens
 * that say what each capture group holds. The two must agree in number and order, or a captured
 * text would be read as the wrong field. Tables pin both for chosen names, and a walk through the
 * catalogue compares the tokens with the group texts and with the compiled regex. The rest covers
 * cutting groups out of an expression, naming tokens and refusing an unknown piece.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parsing/DateLayoutBuilder.h"
#include "parsing/DateLayoutCatalogue.h"
#include "parsing/DateToken.h"
#include "platform/Exceptions.h"

namespace stilbrook {
namespace {

using enum TDateToken;

struct TExpressionCase {
    const char* Layout;
    // Compared character by character, so a pattern that is rewritten but matches the same texts
    // fails as well.
    const char* Expression;
};

// A blank in the name becomes \s+, so it matches one or more blanks in the text. "dy" becomes
// \w{3} outside any group, so the weekday must be present but is not captured. The dot before a
// fraction is escaped, and the fraction takes one digit for each "f".
TEST(DateLayoutBuilderTest, NamesBecomeExpressionsPieceByPiece) {
    const TExpressionCase cases[] = {
        {"yyyy-mm-dd", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])$)"},
        {"dd mon yy", R"(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{2})$)"},
        {"hh24:mi:ss AM", R"(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)"},
        {"yyyy-mm-ddThh24:mi:ss.fffZ",
         R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})Z$)"},
        {"dy mon dd yyyy hh24:mi:ss GMTTZR",
         R"(^\w{3}\s+([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+(GMT)[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},
        {"yyyy_mm_dd hh24_mi_ss",
         R"(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9])_([0-5]?[0-9])_(0?[0-9]|[1-5][0-9])$)"},
        {"yyyy-mm-dd hh24:mi:ss.f",
         R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d)$)"},
        // Without separators "mm" and "dd" must take exactly two digits.
        {"yyyymmddhh24miss",
         R"(^(\d{4})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])(2[0-4]|1[0-9]|0?[0-9])([0-5]?[0-9])(0?[0-9]|[1-5][0-9])$)"},
        {"yymmdd", R"(^(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)"},
        {"yyyymm", R"(^(\d{4})(1[0-2]|0[0-9])$)"},
    };
    for (const TExpressionCase& row : cases) {
        EXPECT_EQ(TDateLayoutBuilder::Build(row.Layout).Expression, row.Expression) << row.Layout;
    }
}

// These expressions depart from the piece-by-piece result. "yyyymmdd" accepts only years starting
// with 19 or 20, so "44250101" does not match. "yyyy-mm" wants two month digits despite its
// separator, and "ISODate" has neither groups nor an end anchor.
TEST(DateLayoutBuilderTest, SixLayoutsCarryTheirOwnExpressions) {
    const TExpressionCase cases[] = {
        {"yyyymmdd", R"(^(19|20)(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)"},
        {"yyyymmdd hh24:mi:ss",
         R"(^(\d{4})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},
        {"yyyy.mm.dd hh24:mi:ss.fff",
         R"(^(\d{4}).(1[0-2]|0?[0-9]).([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)"},
        {"yyyy-mm", R"(^(\d{4})-(1[0-2]|0[0-9])$)"},
        {"ISODate", "^ISODATE"},
        {"dd-mm-yy hh24:mi",
         R"(^(\d{2})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)"},
    };
    for (const TExpressionCase& row : cases) {
        EXPECT_EQ(TDateLayoutBuilder::Build(row.Layout).Expression, row.Expression) << row.Layout;
    }
}

struct TTokenCase {
    const char* Layout;
    // Element i describes capture group i + 1, since group 0 of a match is the whole text.
    std::vector<TDateToken> Tokens;
};

TEST(DateLayoutBuilderTest, TokensFollowThePiecesOfTheName) {
    // One piece of a name can give two tokens: "TZR" yields OffsetHour and OffsetMinute, and
    // "yyyymmdd" splits its year into Century and Year2. DayHalf stands where "AM" stands in the
    // name, and "ISODate" has no groups and so no tokens.
    const TTokenCase cases[] = {
        {"yyyymmdd", {Century, Year2, MonthDigits2, Day2}},
        {"dd-mm-yy hh24:mi", {Year2, MonthDigits, Day, Hour, Minute}},  // year first, as written
        {"yyyy-mm-dd hh24:mi:ss.ff", {Year4, MonthDigits, Day, Hour, Minute, Second, Fraction}},
        {"dd/mon/yyyy:hh24:mi:ss TZR", {Day, MonthWord, Year4, Hour, Minute, Second, OffsetHour, OffsetMinute}},
        {"yyyy/mm/dd AM hh:mi:ss", {Year4, MonthDigits, Day, DayHalf, Hour, Minute, Second}},
        {"yyyy-mm-dd hh24:mi:ss UTC", {Year4, MonthDigits, Day, Hour, Minute, Second, ZoneName}},
        {"ISODate", {}},
    };
    for (const TTokenCase& row : cases) {
        EXPECT_EQ(TDateLayoutBuilder::Build(row.Layout).Tokens, row.Tokens) << row.Layout;
    }
}

// The tokens agree with the names the group texts carry, except where the
// name says better: fraction digits, the century, and the offset of "TZR".
TEST(DateLayoutBuilderTest, EveryCatalogueTokenMatchesItsGroupText) {
    const TDateLayoutCatalogue& catalogue = TDateLayoutCatalogue::Instance();
    for (std::size_t i = 0; i < catalogue.Count(); ++i) {
        const TDateLayout& layout = catalogue.Layout(i);
        const std::vector<std::string> groups = TDateLayoutBuilder::GroupTexts(layout.Expression);
        // Tokens is indexed by group number below, so the test must stop if the counts differ.
        ASSERT_EQ(groups.size(), layout.Tokens.size()) << layout.Name;
        // Compares the groups cut out of the text with those the regex engine counts, so a
        // parenthesis that the cutting misreads shows up here.
        EXPECT_EQ(static_cast<int>(groups.size()), catalogue.Regex(i).CaptureCount()) << layout.Name;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const TDateToken named = TokenOfGroup(groups[g]);
            const TDateToken token = layout.Tokens[g];
            // The same group text can serve two fields, and the text alone cannot tell them apart:
            // two digits are a Year2 by their text but the Fraction of "ff" by their name, and the
            // offset hour shares the text of the clock hour. Only the pairs listed here may
            // differ.
            const bool renamed = (token == Fraction && (groups[g] == R"((\d))" || named == Year2)) ||
                                 (token == Century && groups[g] == "(19|20)") ||
                                 (token == OffsetHour && named == Hour) ||
                                 (token == OffsetMinute && named == Minute) ||
                                 ((token == DayHalf || token == ZoneName) && named == None);
            EXPECT_TRUE(named == token || renamed) << layout.Name << " group " << groups[g];
        }
    }
}

TEST(DateLayoutBuilderTest, GroupTextsAreTheParenthesisedPieces) {
    // Square brackets do not open a group, and a "?" after the closing parenthesis is not part of
    // the group text.
    EXPECT_EQ(TDateLayoutBuilder::GroupTexts(R"(^[+|-]?(2[0-4]|0?[0-9]):?([0-5]?[0-9])?$)"),
              (std::vector<std::string>{"(2[0-4]|0?[0-9])", "([0-5]?[0-9])"}));
    EXPECT_EQ(TDateLayoutBuilder::GroupTexts("^ISODATE"), std::vector<std::string>{});
}

TEST(DateLayoutBuilderTest, TokenNamesOfTheKnownGroupTexts) {
    EXPECT_EQ(TokenOfGroup(R"((\d{4}))"), Year4);
    EXPECT_EQ(TokenOfGroup(R"(([^\d\s\-\\]*))"), MonthWord);
    EXPECT_EQ(TokenOfGroup(R"((0?[0-9]|[1-5][0-9]))"), Second);
    // A literal group is not recognised from its text, which is why the catalogue walk lets
    // ZoneName pair with None.
    EXPECT_EQ(TokenOfGroup("(GMT)"), None);
    EXPECT_EQ(TokenName(Year2), "YEAR_2_REG");
    EXPECT_EQ(TokenName(MonthDigits2), "MONTH_D_2_REG");
    EXPECT_EQ(TokenName(Fraction9), "F9_REG");
    EXPECT_EQ(TokenName(Century), "");
}

TEST(DateLayoutBuilderTest, UnknownPieceRaises) {
    // The stray "q" must stop the build; skipping it would give an expression that no longer
    // covers the whole name.
    EXPECT_THROW(TDateLayoutBuilder::Build("yyyy-mm-dd q"), EStilbrook);
}

}  // namespace
}  // namespace stilbrook
