#pragma once

#include <string>

namespace stilbrook {

class TLogAppender;

/// Base of the run outputers: receives the report lines of a conversion run
/// and, when a log file is set, appends each to it as a time-stamped line.
class TOutputer {
public:
    virtual ~TOutputer() = default;

    /// Connects the outputer to what it reports on (the run status).
    virtual void Bind() = 0;
    virtual void Clear() {}
    /// One report line; the base writes it to the log file.
    virtual void Output(const std::string& text) { WriteLine(text); }

    /// Appends "[<local time>] " + text to the log appender when one is set,
    /// else to the log file; nothing when neither is set. Throws EInOutError
    /// when the log file cannot be written.
    void WriteLine(const std::string& text) const;

    const std::string& LogFile() const { return logFile_; }
    void SetLogFile(const std::string& path) { logFile_ = path; }

    /// The appender of the run's own log, so that the report and the run's
    /// log lines share one destination and one way of handling its failure.
    /// The outputer does not own it.
    TLogAppender* LogAppender() const { return logAppender_; }
    void SetLogAppender(TLogAppender* appender) { logAppender_ = appender; }

private:
    std::string logFile_;
    TLogAppender* logAppender_ = nullptr;
};

}  // namespace stilbrook
