#pragma once

#include <string>

namespace stilbrook {

/// A display name for a POSIX locale name such as "en_US.UTF-8" ->
/// "English (United States)". Languages outside the built-in table give the
/// locale name itself; a known language with an unknown territory shows the
/// territory code ("English (XY)").
std::string LocaleDisplayName(const std::string& localeName);

}  // namespace stilbrook
