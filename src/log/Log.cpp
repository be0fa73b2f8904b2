#include "log/Log.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "log/Logger.h"
#include "log/MemoryLogAppender.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

class LoggerRegistry {
public:
    LoggerRegistry() {
        // The debug log collects "Global" from the very start of the process.
        Find(TLog::kGlobal).AddAppender(&DebugLog());
    }

    TLogger& Find(std::string_view name) {
        std::lock_guard guard(lock_);
        for (auto& [loggerName, logger] : loggers_) {
            if (SameText(loggerName, name)) return *logger;
        }
        loggers_.emplace_back(std::string(name), std::make_unique<TLogger>());
        return *loggers_.back().second;
    }

private:
    std::mutex lock_;
    std::vector<std::pair<std::string, std::unique_ptr<TLogger>>> loggers_;
};

LoggerRegistry& Registry() {
    static LoggerRegistry registry;
    return registry;
}

}  // namespace

TLogger& TLog::GetLogger(std::string_view name) { return Registry().Find(name); }

}  // namespace stilbrook
