/*
 * Checks the translator that turns the month words and day halves of a locale into English words
 * or month numbers. Each translator is built from a set of locale facts: classic English, German
 * months without day halves, or Korean day halves over the classic months. The calls are made on
 * const translators and need no particular order. Some only ask whether a text contains a locale
 * word, others return a changed copy or a number.
 */
#include <gtest/gtest.h>

#include "parsing/DateLocaleTranslator.h"
#include "platform/LocaleInfo.h"

namespace stilbrook {
namespace {

// Facts written out so that the tests do not depend on installed locales.
TLocaleInfo GermanFacts() {
    TLocaleInfo info;
    // Position gives the month number: "Mär" at index 2 is month 3. The long names must keep the
    // same order.
    info.ShortMonthNames = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                            "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    info.LongMonthNames = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                           "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    info.TimeAMString = "";
    info.TimePMString = "";
    return info;
}

TLocaleInfo KoreanDayHalves() {
    // Starting from the classic facts keeps the English month names, so only the day halves
    // differ.
    TLocaleInfo info = TLocaleInfo::Classic();
    info.TimeAMString = "오전";
    info.TimePMString = "오후";
    return info;
}

struct TMonthCase {
    const char* Text;
    int Month;
};

TEST(DateLocaleTranslatorTest, MonthNumbersOfEnglishWordsAndDigits) {
    const TDateLocaleTranslator translator(TLocaleInfo::Classic());
    // Digits are taken as the number itself, and blanks around a word are ignored. A word must be
    // a whole short or full name, so "Marc" is unknown. Unknown and empty texts give 1, which a
    // caller cannot tell from a real January.
    const TMonthCase cases[] = {
        {"Jan", 1},    {"feb", 2},       {"MAR", 3},  {"March", 3}, {"APRIL", 4}, {"may", 5},
        {"June", 6},   {"july", 7},      {"Aug", 8},  {"SEPTEMBER", 9}, {"Oct", 10}, {"november", 11},
        {" Dec ", 12}, {"03", 3},        {"12", 12},  {"foo", 1},   {"", 1},      {"Marc", 1},
    };
    for (const TMonthCase& row : cases) {
        EXPECT_EQ(translator.MonthNumber(row.Text), row.Month) << "[" << row.Text << "]";
    }
}

TEST(DateLocaleTranslatorTest, MonthNumbersOfLocaleWords) {
    const TDateLocaleTranslator translator(GermanFacts());
    // English names still work beside the locale ones: "Oct" gives 10 although the German facts
    // only hold "Okt".
    const TMonthCase cases[] = {
        {"Mär", 3}, {"März", 3}, {"Mai", 5}, {"Okt", 10}, {"Oktober", 10},
        {"Dezember", 12}, {"Dez", 12}, {"Oct", 10}, {"Juli", 7},
    };
    for (const TMonthCase& row : cases) {
        EXPECT_EQ(translator.MonthNumber(row.Text), row.Month) << row.Text;
    }
}

TEST(DateLocaleTranslatorTest, LocaleMonthNamesBecomeEnglishCaseSensitively) {
    const TDateLocaleTranslator translator(GermanFacts());
    EXPECT_EQ(translator.TranslateMonthNames("04 Mär 2021"), "04 mar 2021");
    // The full name has to win over the short one it begins with; replacing "Mär" first would
    // leave "marz".
    EXPECT_EQ(translator.TranslateMonthNames("04 März 2021"), "04 march 2021");
    // Case must match the locale facts exactly, unlike in MonthNumber, where "MAR" and "feb" are
    // found.
    EXPECT_EQ(translator.TranslateMonthNames("04 MÄRZ 2021"), "04 MÄRZ 2021");
    EXPECT_EQ(translator.TranslateMonthNames("Mai bis Dez"), "may bis dec");
    EXPECT_TRUE(translator.ContainsLocaleMonth("04 Okt 2021"));
    EXPECT_TRUE(translator.ContainsLocaleMonth("04 Oktober 2021"));
    EXPECT_FALSE(translator.ContainsLocaleMonth("04 Oct 2021"));
}

TEST(DateLocaleTranslatorTest, MonthNamesInATextBecomeNumbers) {
    const TDateLocaleTranslator classic(TLocaleInfo::Classic());
    // The whole text comes back in lower case, not just the month, so "10:00PM" turns into
    // "10:00pm". Numbers are not padded: March becomes "3".
    EXPECT_EQ(classic.ReplaceMonthNamesByNumbers("Dec 25 2021 10:00PM"), "12 25 2021 10:00pm");
    EXPECT_EQ(classic.ReplaceMonthNamesByNumbers("04 March 2021"), "04 3 2021");
    EXPECT_EQ(classic.ReplaceMonthNamesByNumbers("2021-03-04"), "2021-03-04");
    const TDateLocaleTranslator german(GermanFacts());
    EXPECT_EQ(german.ReplaceMonthNamesByNumbers("04 März 2021"), "04 3 2021");
}

TEST(DateLocaleTranslatorTest, LocaleDayHalvesBecomeAmAndPm) {
    const TDateLocaleTranslator translator(KoreanDayHalves());
    EXPECT_TRUE(translator.ContainsLocaleAmPm("2021/03/04 오후 05:06:07"));
    EXPECT_FALSE(translator.ContainsLocaleAmPm("2021/03/04 PM 05:06:07"));
    EXPECT_EQ(translator.TranslateAmPm("2021/03/04 오후 05:06:07"), "2021/03/04 PM 05:06:07");
    // The second "오후", at the end of the text, stays as it was, so callers cannot count on each
    // occurrence being replaced.
    EXPECT_EQ(translator.TranslateAmPm("오전 5시, 오후 5시, 오후"), "AM 5시, PM 5시, 오후");
}

TEST(DateLocaleTranslatorTest, EmptyLocaleDesignatorsNeverMatch) {
    const TDateLocaleTranslator translator(GermanFacts());
    // An empty string is found at the start of any text, so an empty designator has to be skipped
    // before searching; otherwise this would report a match.
    EXPECT_FALSE(translator.ContainsLocaleAmPm("05:06 PM"));
    EXPECT_EQ(translator.TranslateAmPm("05:06 PM"), "05:06 PM");
}

TEST(DateLocaleTranslatorTest, KeepsTheLocaleTextsItWasGiven) {
    const TDateLocaleTranslator translator(KoreanDayHalves());
    // Index 0 holds the AM text and index 1 the PM text.
    EXPECT_EQ(translator.LocaleAmPm()[0], "오전");
    EXPECT_EQ(translator.LocaleAmPm()[1], "오후");
    EXPECT_EQ(translator.LocaleMonths()[2], "Mar");
}

}  // namespace
}  // namespace stilbrook
