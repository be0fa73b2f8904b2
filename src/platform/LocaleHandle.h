#pragma once

#include <locale.h>
#include <string>

namespace stilbrook {

/// Owns a locale_t from newlocale() and frees it; never touches the
/// process's current locale.
class LocaleHandle {
public:
    /// The locale `name` for the categories in `categoryMask` ("" = from the
    /// environment); invalid when the locale is not installed.
    LocaleHandle(int categoryMask, const std::string& name);
    ~LocaleHandle();
    LocaleHandle(const LocaleHandle&) = delete;
    LocaleHandle& operator=(const LocaleHandle&) = delete;

    bool Valid() const { return locale_ != static_cast<locale_t>(0); }
    locale_t Get() const { return locale_; }

private:
    locale_t locale_;
};

}  // namespace stilbrook
