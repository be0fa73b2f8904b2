/*
 * Passes an error message to the one handler the process has set, or to the default logger when
 * there is none. Setting an empty handler brings the logger back.
 */
#include "app/ExceptionReport.h"

#include <utility>

#include "app/Log.h"
#include "app/Logger.h"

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
