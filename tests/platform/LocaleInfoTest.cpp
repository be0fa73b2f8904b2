/*
 * Checks the locale facts, the display names built from locale names, and the operating system's
 * name. Results that depend on the user's settings are pinned by setting or clearing the
 * environment variables first. Tests that run on any machine expect only values that hold whether
 * or not a locale is installed; the German one asks LocaleInstalled and skips itself otherwise.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <locale.h>
#include <sys/utsname.h>

#include "support/ScopedEnv.h"
#include "platform/LanguageNames.h"
#include "platform/LocaleInfo.h"
#include "platform/OsRelease.h"

namespace stilbrook {
namespace {

const std::array<std::string, 12> kShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::array<std::string, 12> kLongMonths = {"January", "February", "March",     "April",
                                                 "May",     "June",     "July",      "August",
                                                 "September", "October", "November", "December"};

// LanguageName is left to the callers because it differs: it is C for an unknown name, but the
// user's own locale name when that locale is merely not installed.
void ExpectClassicFacts(const TLocaleInfo& info) {
    EXPECT_EQ(info.DecimalSeparator, '.');
    EXPECT_EQ(info.ShortMonthNames, kShortMonths);
    EXPECT_EQ(info.LongMonthNames, kLongMonths);
    EXPECT_EQ(info.TimeAMString, "AM");
    EXPECT_EQ(info.TimePMString, "PM");
}

// newlocale returns a null handle when it cannot load the locale, and a loaded one must be freed.
// Unlike setlocale, this leaves the process locale alone.
bool LocaleInstalled(const char* name) {
    locale_t locale = ::newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) {
        return false;
    }
    ::freelocale(locale);
    return true;
}

TEST(LocaleInfoTest, ClassicHasTheCLocalesFacts) {
    TLocaleInfo info = TLocaleInfo::Classic();
    ExpectClassicFacts(info);
    EXPECT_EQ(info.LanguageName, "C");
}

TEST(LocaleInfoTest, UnknownOrEmptyLocaleNameGivesClassicFacts) {
    test::ScopedEnv all("LC_ALL", "C.UTF-8");  // installed, so "" must not mean "from the environment"
    for (const char* name : {"xx_NOWHERE.UTF-8", ""}) {
        TLocaleInfo info = TLocaleInfo::FromLocaleName(name);
        ExpectClassicFacts(info);
        EXPECT_EQ(info.LanguageName, "C") << name;
    }
}

// LC_ALL and LC_MESSAGES take precedence over LANG, so both are cleared to let LANG decide. The
// expected months and separator equal the classic ones, so they hold even without en_US installed.
TEST(LocaleInfoTest, UserLocaleFromEnvironmentWithoutTouchingTheProcessLocale) {
    test::ScopedEnv all("LC_ALL", std::nullopt);
    test::ScopedEnv messages("LC_MESSAGES", std::nullopt);
    test::ScopedEnv lang("LANG", "en_US.UTF-8");
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    TLocaleInfo info = TLocaleInfo::FromUserLocale();
    EXPECT_EQ(info.LanguageName, "English (United States)");
    EXPECT_EQ(info.ShortMonthNames, kShortMonths);
    EXPECT_EQ(info.DecimalSeparator, '.');
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

TEST(LocaleInfoTest, UninstalledUserLocaleFallsBackToClassicFactsButKeepsItsLanguage) {
    test::ScopedEnv all("LC_ALL", "zz_QQ.UTF-8");
    TLocaleInfo info = TLocaleInfo::FromUserLocale();
    ExpectClassicFacts(info);
    EXPECT_EQ(info.LanguageName, "zz_QQ.UTF-8");
}

TEST(LocaleInfoTest, GermanLocaleFactsWhenInstalled) {
    if (!LocaleInstalled("de_DE.UTF-8")) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    }
    TLocaleInfo info = TLocaleInfo::FromLocaleName("de_DE.UTF-8");
    EXPECT_EQ(info.DecimalSeparator, ',');
    // Index 2 is March, as the names count from zero.
    EXPECT_EQ(info.LongMonthNames[2], "M\xC3\xA4rz");
    EXPECT_EQ(info.TimeAMString, "AM");
    EXPECT_EQ(info.LanguageName, "German (Germany)");
}

// Encoding and modifier are dropped before the lookup. An unknown region keeps its code, so en_XY
// becomes English (XY), while an unknown language returns the whole name unchanged, as C.UTF-8 and
// POSIX do.
TEST(LocaleInfoTest, LocaleDisplayNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"en_US.UTF-8", "English (United States)"},
        {"de_DE.UTF-8", "German (Germany)"},
        {"de_AT", "German (Austria)"},
        {"fr_CA.ISO-8859-1", "French (Canada)"},
        {"pt_BR.UTF-8@variant", "Portuguese (Brazil)"},
        {"nl", "Dutch"},
        {"en_XY.UTF-8", "English (XY)"},
        {"C.UTF-8", "C.UTF-8"},
        {"POSIX", "POSIX"},
        {"tlh_KX", "tlh_KX"},
    };
    for (const auto& [locale, name] : cases) {
        EXPECT_EQ(LocaleDisplayName(locale), name) << locale;
    }
}

// Double, single and absent quotes are all accepted, and a backslash before a quote is resolved. A
// plain NAME line must not be taken for PRETTY_NAME, so the last case gives empty text.
TEST(LocaleInfoTest, OsReleasePrettyNameIsUnquoted) {
    const std::pair<const char*, const char*> cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Single quoted'\n", "Single quoted"},
        {"PRETTY_NAME=Bare\n", "Bare"},
        {"PRETTY_NAME=\"Say \\\"hi\\\"\"\n", "Say \"hi\""},
        {"NAME=Nothing\n", ""},
    };
    for (const auto& [text, name] : cases) {
        EXPECT_EQ(OsReleasePrettyName(text), name) << text;
    }
}

TEST(LocaleInfoTest, OperatingSystemNameEndsWithTheKernelRelease) {
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);
    const std::string name = TLocaleInfo::OperatingSystemName();
    const std::string release = names.release;
    // Stops the test if the name is too short; the unsigned subtraction below would otherwise wrap
    // around. It also demands some text before the blank and the release.
    ASSERT_GT(name.size(), release.size() + 1);
    EXPECT_EQ(name.substr(name.size() - release.size() - 1), " " + release);
}

}  // namespace
}  // namespace stilbrook
