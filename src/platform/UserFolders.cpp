/*
 * Works out where the user's files belong from environment variables, the password database and
 * user-dirs.dirs. HomeFolder is the base the others fall back on, and XdgFolder applies one rule
 * to the configuration and data folders. Paths are stripped of trailing slashes before anything is
 * appended. Results are computed anew on each call, so a changed environment takes effect at once.
 * Only ProductDataFolder creates anything on disk.
 */
#include "platform/UserFolders.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/FileIo.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    // getenv returns null for an unset variable; callers see that and an empty one alike.
    return value ? value : "";
}

std::string WithoutTrailingSlashes(std::string path) {
    // Stops at one character so that the root "/" survives, while "/data//" becomes "/data".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// Base directories must be absolute; anything else is to be ignored.
std::string XdgFolder(const char* variable, std::string_view fallbackBelowHome) {
    std::string value = Environment(variable);
    if (value.starts_with('/')) {
        return WithoutTrailingSlashes(value);
    }
    return HomeFolder() + "/" + std::string(fallbackBelowHome);
}

std::string PasswordDatabaseHome() {
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system names no limit, and a fixed buffer size is used then.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // A user without an entry is reported by a zero return with a null result, so both are
    // checked. In every failing case the root folder stands in for the home.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result ||
        !result->pw_dir) {
        return "/";
    }
    // pw_dir points into the local buffer; the conversion to std::string copies it before the
    // buffer is gone.
    return result->pw_dir;
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs text: a double-quoted path
// that is absolute or starts with "$HOME".
std::string DocumentsDirFromUserDirs(std::string_view text) {
    for (const std::string& raw : Split(text, '\n')) {
        std::string_view line = TrimView(raw);
        constexpr std::string_view kPrefix = "XDG_DOCUMENTS_DIR=";
        if (!line.starts_with(kPrefix)) {
            continue;
        }
        std::string_view value = line.substr(kPrefix.size());
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        // The first line with the prefix decides: if it is malformed, later ones are not tried.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
            return "";
        }
        std::string path(value.substr(1, value.size() - 2));
        if (path.starts_with("$HOME")) {
            // Drops the five characters of "$HOME", so with the home /home/u the entry
            // "$HOME/Docs" becomes /home/u/Docs.
            return HomeFolder() + path.substr(5);
        }
        return path.starts_with('/') ? path : "";
    }
    return "";
}

}  // namespace

std::string HomeFolder() {
    std::string home = Environment("HOME");
    return WithoutTrailingSlashes(home.empty() ? PasswordDatabaseHome() : home);
}

std::string ConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string ProductDataFolder(const std::string& name) {
    std::string folder = XdgFolder("XDG_DATA_HOME", ".local/share") + "/" + name;
    // Leaves exactly one slash at the end, even when the name is empty or already ends with one.
    folder = WithoutTrailingSlashes(folder) + "/";
    // It holds the run logs, which hold rows of tables.
    std::error_code error;
    CreateOwnerOnlyFolders(folder, error);
    if (error) {
        throw EStilbrook("Cannot create \"" + folder + "\"");
    }
    return folder;
}

std::string DocumentsFolder() {
    std::string documents;
    try {
        if (auto text = ReadFileIfExists(ConfigFolder() + "/user-dirs.dirs")) {
            documents = DocumentsDirFromUserDirs(*text);
        }
    } catch (const EInOutError&) {
        // An unreadable user-dirs.dirs counts as none: the default applies.
    }
    // Covers a missing file, a missing entry and an unusable entry alike, since each leaves the
    // string empty.
    if (documents.empty()) {
        documents = HomeFolder() + "/Documents";
    }
    return WithoutTrailingSlashes(documents) + "/Stilbrook/";
}

}  // namespace stilbrook
