#include "app/CmdLineProcessor.h"

#include <cstdio>

#include "app/FileLogAppender.h"
#include "app/Log.h"
#include "app/Logger.h"
#include "app/StreamLogAppender.h"

namespace stilbrook {

TCmdLineProcessor::TCmdLineProcessor(TConvertSessionObjectFactory* sessionFactory)
    : sessionFactory_(sessionFactory) {}

TCmdLineProcessor::~TCmdLineProcessor() {
    if (appender_) Log().RemoveAppender(appender_.get());
}

TLogger& TCmdLineProcessor::Log() { return TLog::GetLogger(TLog::kCommandLine); }

bool TCmdLineProcessor::Initialize(const std::vector<std::string>& parameters) {
    if (parameters.empty()) return false;
    params_ = TParamList(parameters);
    logFileName_ = params_.Value("logfile");
    if (logFileName_.empty()) {
        appender_ = std::make_unique<TStreamLogAppender>(stdout);
    } else {
        appender_ = std::make_unique<TFileLogAppender>(logFileName_);
    }
    appender_->SetLevel(LogLevel::Info);
    Log().AddAppender(appender_.get());
    return true;
}

TRunStatus TCmdLineProcessor::Execute(const std::vector<std::string>& parameters) {
    if (!Initialize(parameters)) return TRunStatus::Failed;
    try {
        return Process();
    } catch (const std::exception& error) {
        Log().Error(error.what());
        return TRunStatus::Failed;
    }
}

}  // namespace stilbrook
