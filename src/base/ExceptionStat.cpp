/*
 * Uses the error log's running count as a bookmark: the caller takes a mark before the work starts
 * and hands it to the fault report, which then appends only what was logged after it.
 */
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

// The pointer is not owned, so it must be reset before the log is destroyed.
void TExceptionStat::SetErrorLog(TMemoryLogAppender* errorLog) { CurrentErrorLog() = errorLog; }

std::uint64_t TExceptionStat::Mark() {
    return CurrentErrorLog() != nullptr ? CurrentErrorLog()->AppendedCount() : 0;
}

std::string TExceptionStat::ErrorsSince(std::uint64_t mark) {
    return CurrentErrorLog() != nullptr ? CurrentErrorLog()->TextSince(mark) : std::string();
}

void TExceptionStat::ReportFault(const std::string& message, std::uint64_t mark) {
    const std::string errors = ErrorsSince(mark);
    TExceptionReport::Show(errors.empty() ? message : message + "\n\n" + errors);
}

}  // namespace stilbrook
