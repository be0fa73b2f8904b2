#pragma once

#include <string>

namespace stilbrook {

class TMemoryLogAppender;

/// Questions about the error log of the graphical run: were errors logged
/// during a conversion, and if so report them once.
class TExceptionStat {
public:
    /// The graphical run publishes its error log here (nullptr when it ends).
    static void SetErrorLog(TMemoryLogAppender* errorLog);
    static TMemoryLogAppender* ErrorLog();

    static bool HasErrors();
    static void ClearErrors();
    /// When errors were logged: show the exception report for `message`,
    /// then clear the errors.
    static void ReportIfErrors(const std::string& message);
};

}  // namespace stilbrook
