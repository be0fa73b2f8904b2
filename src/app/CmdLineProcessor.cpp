#include "app/CmdLineProcessor.h"

#include <cstdio>

#include "log/FileLogAppender.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "log/StreamLogAppender.h"

namespace stilbrook {

TCmdLineProcessor::TCmdLineProcessor(TConvertSessionObjectFactory* sessionFactory)
    : sessionFactory_(sessionFactory) {}

TCmdLineProcessor::~TCmdLineProcessor() {
    if (appender_) Log().RemoveAppender(appender_.get());
}

TLogger& TCmdLineProcessor::Log() { return TLog::GetLogger(TLog::kCommandLine); }

bool TCmdLineProcessor::LogFileFailed() const {
    return fileAppender_ != nullptr && fileAppender_->Failed();
}

bool TCmdLineProcessor::ReportFailed() const {
    return LogFileFailed() || (streamAppender_ != nullptr && streamAppender_->Failed());
}

bool TCmdLineProcessor::OpenLog() {
    logFileName_ = params_.Value("logfile");
    if (logFileName_.empty()) {
        // A closed pipe (stilbrook ... | head) must not end the run: the
        // rest of the report goes to standard error.
        auto stream = std::make_unique<TStreamLogAppender>(stdout);
        stream->SetFallback(stderr);
        streamAppender_ = stream.get();
        appender_ = std::move(stream);
    } else {
        // Standard error, because the log file is what cannot say it.
        std::string trouble = TFileLogAppender::PrepareFile(logFileName_);
        if (!trouble.empty()) {
            std::fprintf(stderr, "%s\n", trouble.c_str());
            return false;
        }
        auto file = std::make_unique<TFileLogAppender>(logFileName_);
        file->SetFallback(stderr);
        fileAppender_ = file.get();
        appender_ = std::move(file);
    }
    appender_->SetLevel(LogLevel::Info);
    Log().AddAppender(appender_.get());
    return true;
}

TRunStatus TCmdLineProcessor::ProcessOrLog() {
    try {
        return Process();
    } catch (const std::exception& error) {
        Log().Error(error.what());
        return TRunStatus::Failed;
    }
}

TRunStatus TCmdLineProcessor::Execute(const std::vector<std::string>& parameters) {
    if (parameters.empty()) return TRunStatus::Failed;
    params_ = TParamList(parameters);
    // Checked before any work, so that nothing is changed by a run whose log
    // cannot be kept.
    if (!OpenLog()) return Finish(TRunStatus::Failed);
    TRunStatus status = ProcessOrLog();
    // The log is the proof of the run; an incomplete one fails it.
    return Finish(ReportFailed() ? TRunStatus::Failed : status);
}

}  // namespace stilbrook
