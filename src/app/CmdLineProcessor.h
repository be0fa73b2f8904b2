#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/ParamList.h"

namespace stilbrook {

class TConvertSessionObjectFactory;
class TFileLogAppender;
class TStreamLogAppender;
class TLogAppender;
class TLogger;

/// Exit statuses of a command-line run, for scripts and cron jobs.
enum class TRunStatus : int {
    /// Every item converted every row.
    Success = 0,
    /// The run could not start, or an item failed.
    Failed = 1,
    /// Every item ran, but rows were rejected or an allowance stopped an item.
    Partly = 2,
};

/// A command-line run: name=value parameters, a log file (the "logfile"
/// parameter) fed by the logger "cmdline", and the work a subclass does.
/// Without a log file the lines go to standard output. A log file that cannot
/// be written stops the run before its work; one that fails during the work
/// hands the rest of the log to standard error and fails the run.
class TCmdLineProcessor {
public:
    explicit TCmdLineProcessor(TConvertSessionObjectFactory* sessionFactory);
    virtual ~TCmdLineProcessor();
    TCmdLineProcessor(const TCmdLineProcessor&) = delete;
    TCmdLineProcessor& operator=(const TCmdLineProcessor&) = delete;

    /// Takes the parameters and runs `Process`; a failure escaping it is
    /// logged at error level on "cmdline" and gives `Failed`, and so does a
    /// log file that could not be written.
    TRunStatus Execute(const std::vector<std::string>& parameters);

    const TParamList& Params() const { return params_; }
    const std::string& LogFileName() const { return logFileName_; }

protected:
    virtual TRunStatus Process() { return TRunStatus::Failed; }
    /// Last, however the run went: a subclass may report it; answers the
    /// run's status (`Failed` when the report could not be made).
    virtual TRunStatus Finish(TRunStatus status) { return status; }

    static TLogger& Log();
    TConvertSessionObjectFactory* SessionFactory() const { return sessionFactory_; }
    /// Where the run's log lines go: the log file, or standard output.
    TLogAppender* LogAppender() const { return appender_.get(); }
    /// Whether a line could not be written to the log file.
    bool LogFileFailed() const;
    /// Whether a line did not reach where the report goes (the log file, or
    /// standard output) and went to standard error instead.
    bool ReportFailed() const;
    /// The log's stream when it goes to standard output; null for a file.
    TStreamLogAppender* StreamAppender() const { return streamAppender_; }

private:
    bool OpenLog();
    TRunStatus ProcessOrLog();

    TParamList params_;
    std::string logFileName_;
    TConvertSessionObjectFactory* sessionFactory_;
    std::unique_ptr<TLogAppender> appender_;
    TFileLogAppender* fileAppender_ = nullptr;
    TStreamLogAppender* streamAppender_ = nullptr;
};

}  // namespace stilbrook
