#pragma once

#include <string>
#include <string_view>

#include "app/LogAppender.h"

namespace stilbrook {

/// Appends each line, time-stamped, to a text file. The file is opened and
/// closed for every line, so each line is on disk when `Append` returns and
/// the file may be moved or deleted between lines (it is created again).
class TFileLogAppender : public TLogAppender {
public:
    explicit TFileLogAppender(std::string fileName) : fileName_(std::move(fileName)) {}

    const std::string& FileName() const { return fileName_; }

    /// Does nothing when the file name is empty. Throws EInOutError when the
    /// file cannot be opened or written.
    void Append(const std::string& text) override;

    /// Writes "[<local time>] " + text + "\r\n" to the file under the one
    /// process-wide lock that serialises appends to log files.
    static void AppendLine(const std::string& fileName, std::string_view text);

private:
    std::string fileName_;
};

}  // namespace stilbrook
