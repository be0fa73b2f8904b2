/*
 * Writes log lines by opening, appending and closing the file each time, under one lock shared by
 * all log files of the process. The line is built before the lock is taken, which keeps the wait
 * short.
 */
#include "app/FileLogAppender.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "app/LogTime.h"
#include "platform/Exceptions.h"

namespace stilbrook {

namespace {

std::mutex& LogFileLock() {
    static std::mutex lock;
    return lock;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

void TFileLogAppender::Append(const std::string& text) {
    if (fileName_.empty()) return;
    AppendLine(fileName_, text);
}

void TFileLogAppender::AppendLine(const std::string& fileName, std::string_view text) {
    std::string line = "[" + FormatLogTimeNow() + "] ";
    line.append(text);
    line.append("\r\n");

    std::lock_guard guard(LogFileLock());
    // Declared after the guard, so the file is closed before the lock is released, also when an
    // exception is thrown.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "ab"));
    if (!file) {
        throw EInOutError("Cannot open log file \"" + fileName + "\": " + std::strerror(errno));
    }
    // fwrite may only fill a buffer; the flush brings out errors such as a full disk.
    if (std::fwrite(line.data(), 1, line.size(), file.get()) != line.size() ||
        std::fflush(file.get()) != 0) {
        throw EInOutError("Cannot write log file \"" + fileName + "\": " + std::strerror(errno));
    }
}

}  // namespace stilbrook
