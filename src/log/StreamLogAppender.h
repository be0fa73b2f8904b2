#pragma once

#include <cstdio>
#include <string>

#include "log/LogAppender.h"

namespace stilbrook {

/// Writes each line, time-stamped like a log file line, to a stream such as
/// standard output, so a person at a terminal sees a run without a log file.
class TStreamLogAppender : public TLogAppender {
public:
    explicit TStreamLogAppender(std::FILE* stream) : stream_(stream) {}

    void Append(const std::string& text) override { WriteLine(stream_, text); }

    /// "[<local time>] " + text + "\n", flushed at once.
    static void WriteLine(std::FILE* stream, const std::string& text);

private:
    std::FILE* stream_;
};

}  // namespace stilbrook
