/*
 * Rewrites date text from a locale's own words into English, and from there into month numbers, by
 * plain substring replacement. The constructor copies the locale's names, and the other methods
 * only read them, each working on its own copy of the text. The month methods build on one
 * another: MonthNumber calls ReplaceMonthNamesByNumbers, which first calls TranslateMonthNames.
 */
#include "parsing/DateLocaleTranslator.h"

#include "parsing/DigitsValue.h"

#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

// An empty locale text would "occur" everywhere; it names nothing.
bool Contains(std::string_view text, std::string_view part) {
    return !part.empty() && text.find(part) != std::string_view::npos;
}

void ReplaceFirst(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) {
        return;
    }
    if (const std::size_t at = text.find(from); at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

TDateLocaleTranslator::TDateLocaleTranslator()
    : TDateLocaleTranslator(TLocaleInfo::FromUserLocale()) {}

TDateLocaleTranslator::TDateLocaleTranslator(const TLocaleInfo& locale)
    : localeAmPm_{locale.TimeAMString, locale.TimePMString},
      localeMonths_(locale.ShortMonthNames),
      localeLongMonths_(locale.LongMonthNames) {}

bool TDateLocaleTranslator::ContainsLocaleAmPm(std::string_view text) const {
    return Contains(text, localeAmPm_[0]) || Contains(text, localeAmPm_[1]);
}

std::string TDateLocaleTranslator::TranslateAmPm(std::string text) const {
    ReplaceFirst(text, localeAmPm_[0], "AM");
    ReplaceFirst(text, localeAmPm_[1], "PM");
    return text;
}

bool TDateLocaleTranslator::ContainsLocaleMonth(std::string_view text) const {
    for (std::size_t i = 0; i < 12; ++i) {
        if (Contains(text, localeMonths_[i]) || Contains(text, localeLongMonths_[i])) {
            return true;
        }
    }
    return false;
}

std::string TDateLocaleTranslator::TranslateMonthNames(std::string text) const {
    for (std::size_t i = 0; i < 12; ++i) {
        ReplaceFirst(text, localeLongMonths_[i], kEnglishLongMonths[i]);
    }
    for (std::size_t i = 0; i < 12; ++i) {
        ReplaceFirst(text, localeMonths_[i], kEnglishMonths[i]);
    }
    return text;
}

std::string TDateLocaleTranslator::ReplaceMonthNamesByNumbers(std::string text) const {
    // The English names are stored in lower case and the search is case-sensitive, so without this
    // step "MARCH" would stay unreplaced.
    text = LowerCase(TranslateMonthNames(std::move(text)));
    // With the abbreviations first, "march" would become "3ch". After this pass a full name is
    // gone and the next loop can't cut into it.
    for (std::size_t i = 0; i < 12; ++i) {
        ReplaceFirst(text, kEnglishLongMonths[i], std::to_string(i + 1));
    }
    for (std::size_t i = 0; i < 12; ++i) {
        ReplaceFirst(text, kEnglishMonths[i], std::to_string(i + 1));
    }
    return text;
}

int TDateLocaleTranslator::MonthNumber(std::string_view text) const {
    // Only a text that is digits after the replacement counts: "04 March" becomes "04 3", whose
    // inner space makes DigitsValue answer 1.
    return DigitsValue(TrimView(ReplaceMonthNamesByNumbers(std::string(text))), 1);
}

}  // namespace stilbrook
