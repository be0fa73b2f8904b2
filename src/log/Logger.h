#pragma once

#include <string>
#include <vector>

#include "log/LogLevel.h"

namespace stilbrook {

class TLogAppender;

/// A named channel of log lines. It hands each line, with its level prefix,
/// to every attached appender whose level admits it, in attachment order.
/// The logger does not own its appenders: their owner removes them before
/// freeing them.
class TLogger {
public:
    void AddAppender(TLogAppender* appender);
    void RemoveAppender(TLogAppender* appender);
    bool HasAppender(const TLogAppender* appender) const;

    /// Errors of an appender (an unwritable file) reach the caller.
    void Log(LogLevel level, const std::string& text);
    void Debug(const std::string& text) { Log(LogLevel::Debug, text); }
    void Info(const std::string& text) { Log(LogLevel::Info, text); }
    void Warn(const std::string& text) { Log(LogLevel::Warn, text); }
    void Error(const std::string& text) { Log(LogLevel::Error, text); }
    void Fatal(const std::string& text) { Log(LogLevel::Fatal, text); }

private:
    std::vector<TLogAppender*> appenders_;
};

}  // namespace stilbrook
