#include "platform/OsRelease.h"

#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

// Values follow shell quoting: "..." or '...' or bare, "\" escaping in "...".
std::string UnquoteShellValue(std::string_view value) {
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
        return std::string(value.substr(1, value.size() - 2));
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            ++i;
        }
        out += value[i];
    }
    return out;
}

}  // namespace

std::string OsReleasePrettyName(std::string_view osReleaseText) {
    constexpr std::string_view kKey = "PRETTY_NAME=";
    for (const std::string& raw : Split(osReleaseText, '\n')) {
        std::string_view line = TrimView(raw);
        if (line.starts_with(kKey)) {
            return UnquoteShellValue(line.substr(kKey.size()));
        }
    }
    return "";
}

}  // namespace stilbrook
