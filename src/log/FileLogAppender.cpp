#include "log/FileLogAppender.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include "log/LogTime.h"
#include "log/StreamLogAppender.h"
#include "platform/Exceptions.h"
#include "platform/FileIo.h"

namespace stilbrook {

namespace {

constexpr std::string_view kCannotWrite = "Cannot write the log file";

std::mutex& LogFileLock() {
    static std::mutex lock;
    return lock;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

/// Appends one log line; answers the errno of the failure, 0 on success.
/// The caller holds the log file lock.
int WriteLogLine(const std::string& fileName, std::string_view text) {
    std::string line = "[" + FormatLogTimeNow() + "] ";
    line.append(text);
    line.append("\r\n");
    std::unique_ptr<std::FILE, FileCloser> file(OpenOwnerOnlyFile(fileName, true));
    if (!file) return errno;
    // stdio buffers the line: a full disk shows only when it is flushed.
    if (std::fwrite(line.data(), 1, line.size(), file.get()) != line.size() ||
        std::fflush(file.get()) != 0) {
        return errno;
    }
    return 0;
}

}  // namespace

void TFileLogAppender::Write(const std::string& text) {
    if (fileName_.empty()) return;
    if (fallback_ == nullptr) {
        AppendLine(fileName_, text);
        return;
    }
    AppendOrFallBack(text);
}

void TFileLogAppender::AppendOrFallBack(const std::string& text) {
    std::lock_guard guard(LogFileLock());
    if (!failed_) {
        int error = WriteLogLine(fileName_, text);
        if (error == 0) return;
        failed_ = true;
        std::string notice = FileErrorMessage(kCannotWrite, fileName_, error) +
                             "; the rest of the report goes to standard error\n";
        std::fputs(notice.c_str(), fallback_);
    }
    TStreamLogAppender::WriteLine(fallback_, text);
}

void TFileLogAppender::AppendLine(const std::string& fileName, std::string_view text) {
    std::lock_guard guard(LogFileLock());
    int error = WriteLogLine(fileName, text);
    if (error != 0) throw EInOutError(FileErrorMessage(kCannotWrite, fileName, error));
}

std::string TFileLogAppender::PrepareFile(const std::string& fileName) {
    std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    std::error_code error;
    if (!folder.empty()) CreateOwnerOnlyFolders(folder, error);
    if (error) return FileErrorMessage(kCannotWrite, fileName, error.value());
    std::unique_ptr<std::FILE, FileCloser> file(OpenOwnerOnlyFile(fileName, true));
    if (!file) return FileErrorMessage(kCannotWrite, fileName, errno);
    return "";
}

}  // namespace stilbrook
