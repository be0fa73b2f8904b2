#include "log/Logger.h"

#include <algorithm>

#include "log/LogAppender.h"

namespace stilbrook {

void TLogger::AddAppender(TLogAppender* appender) { appenders_.push_back(appender); }

void TLogger::RemoveAppender(TLogAppender* appender) {
    appenders_.erase(std::remove(appenders_.begin(), appenders_.end(), appender), appenders_.end());
}

bool TLogger::HasAppender(const TLogAppender* appender) const {
    return std::find(appenders_.begin(), appenders_.end(), appender) != appenders_.end();
}

void TLogger::Log(LogLevel level, const std::string& text) {
    for (TLogAppender* appender : appenders_) {
        if (static_cast<int>(level) < static_cast<int>(appender->Level())) continue;
        std::string line(LogLevelPrefix(level));
        line += text;
        appender->Append(line);
    }
}

}  // namespace stilbrook
