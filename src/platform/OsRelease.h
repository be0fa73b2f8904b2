#pragma once

#include <string>
#include <string_view>

namespace stilbrook {

/// PRETTY_NAME of os-release text (quotes and backslash escapes removed);
/// empty when absent.
std::string OsReleasePrettyName(std::string_view osReleaseText);

}  // namespace stilbrook
