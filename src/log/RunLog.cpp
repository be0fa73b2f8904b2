#include "log/RunLog.h"

#include "log/Log.h"
#include "log/Logger.h"

namespace stilbrook {

void TRunLog::Log(LogLevel level, const std::string& text) {
    TLog::GetLogger(TLog::kCommandLine).Log(level, text);
    TLog::GetLogger().Log(level, text);
}

}  // namespace stilbrook
