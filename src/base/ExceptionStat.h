#pragma once

#include <cstdint>
#include <string>

namespace stilbrook {

class TMemoryLogAppender;

/// The error log of the graphical run, and the report of a fault of the
/// program with the errors logged while the work that hit it ran: never
/// older lines, which belong to work that ended.
class TExceptionStat {
public:
    /// The graphical run publishes its error log here (nullptr when it ends).
    static void SetErrorLog(TMemoryLogAppender* errorLog);

    /// Where the error log stands now; 0 without one.
    static std::uint64_t Mark();
    /// The errors logged after `mark`.
    static std::string ErrorsSince(std::uint64_t mark);
    /// Shows the exception report for `message`, followed by the errors
    /// logged since `mark`.
    static void ReportFault(const std::string& message, std::uint64_t mark);
};

}  // namespace stilbrook
