#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "log/LogAppender.h"

namespace stilbrook {

/// Appends each line, time-stamped, to a text file. The file is opened and
/// closed for every line, so each line is on disk when `Append` returns and
/// the file may be moved or deleted between lines (it is created again).
class TFileLogAppender : public TLogAppender {
public:
    explicit TFileLogAppender(std::string fileName) : fileName_(std::move(fileName)) {}

    const std::string& FileName() const { return fileName_; }

    /// Does nothing when the file name is empty. Throws EInOutError when the
    /// file cannot be opened or written, unless a fallback stream is set.
    void Write(const std::string& text) override;

    /// From the first line the file refuses on, tells once on `stream` which
    /// file failed and why, and writes that line and every later one there,
    /// so that the rest of a report is not lost with its file.
    void SetFallback(std::FILE* stream) { fallback_ = stream; }
    /// Whether a line went to the fallback stream instead of the file.
    bool Failed() const { return failed_; }

    /// Writes "[<local time>] " + text + "\r\n" to the file under the one
    /// process-wide lock that serialises appends to log files. Throws
    /// EInOutError when the file cannot be opened or written.
    static void AppendLine(const std::string& fileName, std::string_view text);

    /// Creates the folder of the file when it is missing and opens the file
    /// for appending; answers `Cannot write the log file "<file>": <reason>`
    /// when that fails, an empty text when the file can be written.
    static std::string PrepareFile(const std::string& fileName);

private:
    void AppendOrFallBack(const std::string& text);

    std::string fileName_;
    std::FILE* fallback_ = nullptr;
    bool failed_ = false;
};

}  // namespace stilbrook
