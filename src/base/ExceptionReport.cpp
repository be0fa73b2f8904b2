/*
 * Keeps one process-wide handler in a function-local static, built on first use, so installing it
 * does not depend on static initialisation order; setting an empty handler brings the logger back.
 */
#include "base/ExceptionReport.h"

#include <utility>

#include "log/Log.h"
#include "log/Logger.h"

namespace stilbrook {

namespace {

TExceptionReport::Handler& CurrentHandler() {
    static TExceptionReport::Handler handler;
    return handler;
}

}  // namespace

void TExceptionReport::SetHandler(Handler handler) { CurrentHandler() = std::move(handler); }

void TExceptionReport::Show(const std::string& message) {
    if (CurrentHandler()) {
        CurrentHandler()(message);
        return;
    }
    TLog::GetLogger().Error(message);
}

}  // namespace stilbrook
