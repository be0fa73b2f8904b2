#pragma once

#include <array>
#include <string>

namespace stilbrook {

/// Facts about the user's locale that parsing and reports need, read once
/// from the environment (LC_ALL / LC_TIME / LC_NUMERIC / LANG) without
/// changing the process's C locale.
struct TLocaleInfo {
    char DecimalSeparator = '.';
    std::array<std::string, 12> ShortMonthNames;  ///< "Jan".."Dec" in the C locale
    std::array<std::string, 12> LongMonthNames;   ///< "January".."December"
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::string LanguageName;  ///< display name of the language, e.g. "English (United States)"

    /// The facts of the user's locale (falls back to the C locale's facts).
    static TLocaleInfo FromUserLocale();
    /// The user's decimal separator, as `FromUserLocale` gives it; made
    /// again only when the locale variables change, so that every query of
    /// every thread does not load the locale anew.
    static char UserDecimalSeparator();
    /// The facts of a named locale such as "de_DE.UTF-8"; C facts when unknown.
    static TLocaleInfo FromLocaleName(const std::string& localeName);
    /// The facts of the C locale.
    static TLocaleInfo Classic();

    /// The operating system's name and version, e.g. "Debian GNU/Linux 12 (bookworm) 6.1.0".
    static std::string OperatingSystemName();
};

}  // namespace stilbrook
