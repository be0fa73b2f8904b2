#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "log/LogAppender.h"

namespace stilbrook {

/// Writes each line, time-stamped like a log file line, to a stream such as
/// standard output, so a person at a terminal sees a run without a log file.
class TStreamLogAppender : public TLogAppender {
public:
    explicit TStreamLogAppender(std::FILE* stream) : stream_(stream) {}

    /// A line the stream does not take (a closed pipe) goes to the fallback
    /// stream, and so does every later line.
    void Write(const std::string& text) override;
    void SetFallback(std::FILE* stream) { fallback_ = stream; }
    /// Called before each line: a progress line on the same terminal is
    /// taken away first.
    void SetBeforeLine(std::function<void()> beforeLine) { beforeLine_ = std::move(beforeLine); }
    /// Whether a line went to the fallback stream instead.
    bool Failed() const { return failed_; }

    /// "[<local time>] " + text + "\n", flushed at once; false when the
    /// stream did not take it.
    static bool WriteLine(std::FILE* stream, const std::string& text);

private:
    std::FILE* stream_;
    std::FILE* fallback_ = nullptr;
    bool failed_ = false;
    std::function<void()> beforeLine_;
};

}  // namespace stilbrook
