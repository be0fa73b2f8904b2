#include "app/PasswordParams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "base/ParamList.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "platform/UniqueFd.h"

namespace stilbrook {

namespace {

struct PasswordSource {
    const char* Parameter;
    const char* FileParameter;
    const char* Variable;
};

constexpr PasswordSource kSources[] = {
    {"mssql_password", "mssql_password_file", "STILBROOK_MSSQL_PASSWORD"},
    {"mongo_password", "mongo_password_file", "STILBROOK_MONGO_PASSWORD"},
};
constexpr const char* kSharedParameter = "password";
constexpr std::string_view kPasswordSuffix = "password";

EStilbrook Refusal(const std::string& path, const std::string& reason) {
    return EStilbrook("The password file \"" + path + "\" " + reason);
}

EStilbrook ReadFailure(const std::string& path, int error) {
    return Refusal(path, std::string("cannot be read: ") + std::strerror(error));
}

/// Checked on the open file, so that the file read is the file checked.
void CheckPasswordFile(int fd, const std::string& path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw ReadFailure(path, errno);
    if (!S_ISREG(info.st_mode)) throw Refusal(path, "is not a regular file");
    const char* reader = (info.st_mode & S_IROTH) ? "others" : (info.st_mode & S_IRGRP) ? "its group" : nullptr;
    if (reader != nullptr) {
        throw Refusal(path, std::string("can be read by ") + reader +
                                "; make it readable by its owner only (chmod 600)");
    }
}

std::string ReadAll(int fd, const std::string& path) {
    std::string content;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw ReadFailure(path, errno);
        if (got == 0) return content;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

void RemoveOneLineEnd(std::string& text) {
    if (text.ends_with("\r\n")) {
        text.resize(text.size() - 2);
    } else if (text.ends_with('\n')) {
        text.pop_back();
    }
}

void ResolveOne(TParamList& params, const PasswordSource& source) {
    std::string file = params.Value(source.FileParameter);
    std::optional<std::string> fromFile;
    if (!file.empty()) fromFile = TPasswordParams::ReadPasswordFile(file);
    if (!params.Value(source.Parameter).empty()) return;
    if (fromFile) {
        params.Set(source.Parameter, *fromFile);
        return;
    }
    if (!params.Value(kSharedParameter).empty()) return;
    const char* variable = std::getenv(source.Variable);
    if (variable != nullptr && *variable != '\0') params.Set(source.Parameter, variable);
}

}  // namespace

bool TPasswordParams::IsPasswordName(std::string_view name) {
    std::string_view trimmed = TrimView(name);
    return trimmed.size() >= kPasswordSuffix.size() &&
           SameText(trimmed.substr(trimmed.size() - kPasswordSuffix.size()), kPasswordSuffix);
}

void TPasswordParams::MaskArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        char* equals = argv[i] == nullptr ? nullptr : std::strchr(argv[i], '=');
        if (equals == nullptr || !IsPasswordName(std::string_view(argv[i], equals))) continue;
        std::memset(equals + 1, '*', std::strlen(equals + 1));
    }
}

std::string TPasswordParams::ReadPasswordFile(const std::string& path) {
    // Non-blocking: a FIFO named by mistake is refused instead of waited on.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.Valid()) throw ReadFailure(path, errno);
    CheckPasswordFile(fd.Get(), path);
    std::string password = ReadAll(fd.Get(), path);
    RemoveOneLineEnd(password);
    return password;
}

void TPasswordParams::Resolve(TParamList& params) {
    for (const auto& source : kSources) ResolveOne(params, source);
}

}  // namespace stilbrook
