#pragma once

#include <string>

#include "log/LogLevel.h"

namespace stilbrook {

/// Receives the lines of a logger that are at or above its level.
class TLogAppender {
public:
    virtual ~TLogAppender() = default;

    LogLevel Level() const { return level_; }
    void SetLevel(LogLevel level) { level_ = level; }

    /// Takes one line (level prefix already added by the logger): written at
    /// once, or held by the calling thread's TLogBlock until it ends.
    void Append(const std::string& text);
    /// Writes one line where the appender keeps them.
    virtual void Write(const std::string& text) = 0;

private:
    LogLevel level_ = LogLevel::Debug;
};

}  // namespace stilbrook
