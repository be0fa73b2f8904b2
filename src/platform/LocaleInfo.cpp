#include "platform/LocaleInfo.h"

#include <algorithm>
#include <cstdlib>
#include <langinfo.h>
#include <mutex>
#include <sys/utsname.h>

#include "platform/CharsetConverter.h"
#include "platform/Exceptions.h"
#include "platform/FileIo.h"
#include "platform/LanguageNames.h"
#include "platform/LocaleHandle.h"
#include "platform/OsRelease.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

constexpr nl_item kShortMonthItems[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                          ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
constexpr nl_item kLongMonthItems[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                         MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void ReadNumericFacts(locale_t numeric, TLocaleInfo& info) {
    const char* radix = ::nl_langinfo_l(RADIXCHAR, numeric);
    // A separator that is not one ASCII character cannot be used as a char.
    if (radix && radix[0] != '\0' && static_cast<unsigned char>(radix[0]) < 0x80) {
        info.DecimalSeparator = radix[0];
    }
}

void ReadTimeFacts(locale_t time, TLocaleInfo& info) {
    // Locale strings come in the locale's own character set (e.g. ISO-8859-1
    // for "de_DE"); everything here works in UTF-8.
    std::string codeset = ::nl_langinfo_l(CODESET, time);
    CharsetConverter converter(codeset);
    auto item = [&](nl_item which) {
        std::string text = ::nl_langinfo_l(which, time);
        return IsAscii(text) || SameText(codeset, "UTF-8") ? text : converter.ToUtf8(text);
    };
    for (std::size_t month = 0; month < 12; ++month) {
        info.ShortMonthNames[month] = item(kShortMonthItems[month]);
        info.LongMonthNames[month] = item(kLongMonthItems[month]);
    }
    std::string am = item(AM_STR);
    std::string pm = item(PM_STR);
    info.TimeAMString = am.empty() ? "AM" : am;
    info.TimePMString = pm.empty() ? "PM" : pm;
}

// The locale the user's messages would use, as POSIX resolves it.
std::string UserLanguageLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            return value;
        }
    }
    return "C";
}

std::string KernelRelease() {
    utsname names{};
    return ::uname(&names) == 0 ? names.release : "";
}

}  // namespace

TLocaleInfo TLocaleInfo::Classic() { return FromLocaleName("C"); }

TLocaleInfo TLocaleInfo::FromLocaleName(const std::string& localeName) {
    if (localeName.empty()) {
        return Classic();  // newlocale() would read "" as "from the environment"
    }
    LocaleHandle locale(LC_ALL_MASK, localeName);
    if (!locale.Valid()) {
        return localeName == "C" ? TLocaleInfo{} : Classic();
    }
    TLocaleInfo info;
    ReadNumericFacts(locale.Get(), info);
    ReadTimeFacts(locale.Get(), info);
    info.LanguageName = LocaleDisplayName(localeName);
    return info;
}

TLocaleInfo TLocaleInfo::FromUserLocale() {
    TLocaleInfo info = Classic();
    // Each category on its own: one uninstalled locale must not cost the others.
    LocaleHandle numeric(LC_NUMERIC_MASK, "");
    if (numeric.Valid()) {
        ReadNumericFacts(numeric.Get(), info);
    }
    LocaleHandle time(LC_TIME_MASK, "");
    if (time.Valid()) {
        ReadTimeFacts(time.Get(), info);
    }
    info.LanguageName = LocaleDisplayName(UserLanguageLocaleName());
    return info;
}

char TLocaleInfo::UserDecimalSeparator() {
    static std::mutex lock;
    static std::string variables;
    static char separator = 0;
    std::string now;
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(name);
        now += std::string(value != nullptr ? value : "") + '\x1F';
    }
    std::lock_guard<std::mutex> guard(lock);
    if (separator == 0 || now != variables) {
        separator = FromUserLocale().DecimalSeparator;
        variables = now;
    }
    return separator;
}

std::string TLocaleInfo::OperatingSystemName() {
    std::string name;
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        try {
            if (auto text = ReadFileIfExists(path); text && name.empty()) {
                name = OsReleasePrettyName(*text);
            }
        } catch (const EInOutError&) {
            // An unreadable file counts as a missing one.
        }
    }
    std::string release = KernelRelease();
    if (name.empty()) {
        name = "Linux";
    }
    return release.empty() ? name : name + " " + release;
}

}  // namespace stilbrook
