/*
 * Reads and writes whole files through POSIX descriptors and turns failures into exceptions
 * carrying the path and the system's reason. The two writing paths share one loop: one overwrites
 * the file in place, the other fills a temporary file and renames it.
 */
#include "platform/FileIo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/UniqueFd.h"

namespace stilbrook {

namespace {

void WriteAll(int fd, std::string_view content, const std::string& path) {
    while (!content.empty()) {
        ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            throw EInOutError(FileErrorMessage("Cannot write", path, errno));
        }
        // write() may take only part of the content, so the loop goes on with what is left.
        content.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string ReadAll(int fd, const std::string& path) {
    std::string content;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // The size only saves reallocations. Reading goes on until read() returns 0, so a file
        // that grows meanwhile, or reports size 0, still comes back whole.
        content.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw EInOutError(FileErrorMessage("Cannot read", path, errno));
        }
        if (got == 0) {
            return content;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

std::string FileErrorMessage(std::string_view what, const std::string& path, int error) {
    return std::string(what) + " \"" + path + "\": " + std::strerror(error);
}

std::optional<std::string> ReadFileIfExists(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw EInOutError(FileErrorMessage("Cannot open", path, errno));
    }
    return ReadAll(fd.Get(), path);
}

void WriteWholeFile(const std::string& path, std::string_view content, unsigned mode) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (!fd.Valid()) {
        throw EInOutError(FileErrorMessage("Cannot create", path, errno));
    }
    WriteAll(fd.Get(), content, path);
    // Closed by hand because some write errors show only at close, where a destructor could not
    // raise them.
    if (!fd.Close()) {
        throw EInOutError(FileErrorMessage("Cannot write", path, errno));
    }
}

std::FILE* OpenOwnerOnlyFile(const std::string& path, bool append) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    UniqueFd fd(::open(path.c_str(), flags, 0600));
    if (!fd.Valid()) return nullptr;
    std::FILE* file = ::fdopen(fd.Get(), append ? "ab" : "wb");
    // After a successful fdopen the stream owns the descriptor and fclose closes it, so the guard
    // must let go. On failure the guard keeps it.
    if (file != nullptr) fd.Release();
    return file;
}

void CreateOwnerOnlyFolders(const std::string& path, std::error_code& error) {
    error.clear();
    std::filesystem::path folder;
    for (const auto& part : std::filesystem::path(path)) {
        folder /= part;
        // An absolute path starts with the part "/", and a trailing slash yields an empty last
        // part; neither needs creating. "/a/b" makes "/a", then "/a/b".
        if (part.empty() || part == "/") continue;
        if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) continue;
        error.assign(errno, std::generic_category());
        return;
    }
    // mkdir also reports EEXIST for a plain file, so only this check tells whether the path ends
    // in a folder.
    if (!std::filesystem::is_directory(path, error) && !error) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
}

void ReplaceFileAtomically(const std::string& path, std::string_view content) {
    // The temporary file lies beside the target because rename() cannot cross file systems.
    std::string pattern = path + ".tmp.XXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs a writable, zero-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp creates the file with mode 0600 before anything is written to it.
    UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd.Valid()) {
        throw EInOutError(FileErrorMessage("Cannot create", pattern, errno));
    }
    try {
        WriteAll(fd.Get(), content, name.data());
        // The content must reach the disk before the rename; otherwise a crash could leave `path`
        // naming an incomplete file.
        if (::fchmod(fd.Get(), 0600) != 0 || ::fsync(fd.Get()) != 0 || !fd.Close()) {
            throw EInOutError(FileErrorMessage("Cannot write", name.data(), errno));
        }
        if (::rename(name.data(), path.c_str()) != 0) {
            throw EInOutError(FileErrorMessage("Cannot replace", path, errno));
        }
    } catch (...) {
        ::unlink(name.data());
        throw;
    }
}

}  // namespace stilbrook
