#include "base/ExceptionStat.h"

#include "base/ExceptionReport.h"
#include "log/MemoryLogAppender.h"

namespace stilbrook {

namespace {

TMemoryLogAppender*& CurrentErrorLog() {
    static TMemoryLogAppender* errorLog = nullptr;
    return errorLog;
}

}  // namespace

void TExceptionStat::SetErrorLog(TMemoryLogAppender* errorLog) { CurrentErrorLog() = errorLog; }

TMemoryLogAppender* TExceptionStat::ErrorLog() { return CurrentErrorLog(); }

bool TExceptionStat::HasErrors() {
    return CurrentErrorLog() != nullptr && !CurrentErrorLog()->GetText().empty();
}

void TExceptionStat::ClearErrors() {
    if (CurrentErrorLog() != nullptr) CurrentErrorLog()->Clear();
}

void TExceptionStat::ReportIfErrors(const std::string& message) {
    if (!HasErrors()) return;
    TExceptionReport::Show(message);
    ClearErrors();
}

}  // namespace stilbrook
