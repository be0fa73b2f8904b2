#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/LocaleInfo.h"

namespace stilbrook {

/// Reads the month names and day-half designators of the user's locale as
/// their English counterparts, so that one set of layouts serves every
/// locale.
class TDateLocaleTranslator {
public:
    static constexpr std::array<std::string_view, 12> kEnglishMonths = {
        "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    static constexpr std::array<std::string_view, 12> kEnglishLongMonths = {
        "january", "february", "march",     "april",   "may",      "june",
        "july",    "august",   "september", "october", "november", "december"};

    /// The user's locale.
    TDateLocaleTranslator();
    explicit TDateLocaleTranslator(const TLocaleInfo& locale);

    bool ContainsLocaleAmPm(std::string_view text) const;
    /// The first locale morning designator becomes "AM", then the first
    /// afternoon designator "PM".
    std::string TranslateAmPm(std::string text) const;
    bool ContainsLocaleMonth(std::string_view text) const;
    /// The first occurrence (case-sensitive) of each locale month name becomes
    /// its English name: full names first, so that "März" does not turn into
    /// "marz", then short names ("Mär" becomes "mar").
    std::string TranslateMonthNames(std::string text) const;
    /// Translates, lower-cases, then writes the number in place of the first
    /// occurrence of each English month name, full names before abbreviations
    /// ("04 March 2021" becomes "04 3 2021").
    std::string ReplaceMonthNamesByNumbers(std::string text) const;
    /// The month a text names: "Mar", "MARCH" and "03" all give 3; a text
    /// that is no month gives 1.
    int MonthNumber(std::string_view text) const;

    const std::array<std::string, 2>& LocaleAmPm() const { return localeAmPm_; }
    const std::array<std::string, 12>& LocaleMonths() const { return localeMonths_; }

private:
    std::array<std::string, 2> localeAmPm_;
    std::array<std::string, 12> localeMonths_;
    std::array<std::string, 12> localeLongMonths_;
};

}  // namespace stilbrook
