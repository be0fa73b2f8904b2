#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "engine/ItemReport.h"

namespace stilbrook {

/// The report of a command-line run for machines (monitoring, a scheduler):
/// one JSON document written when the run ends, however it ends. Its shape
/// is kept stable and carries a "version"; fields are only ever added.
class TRunReport {
public:
    static constexpr int kVersion = 1;

    std::string SessionFile;
    std::chrono::system_clock::time_point Started = std::chrono::system_clock::now();
    std::chrono::system_clock::time_point Ended = Started;
    int ExitStatus = 1;
    /// What stopped the run ("SIGTERM"); empty when nothing did.
    std::string StoppedBy;
    /// Why the run failed before or beside its items; empty when it did not.
    std::string Error;
    std::vector<TItemReport> Items;

    /// The report as JSON text.
    std::string Json() const;
    /// Writes the report to `path` in one step: a temporary file beside it,
    /// readable by its owner only, then renamed over it. Raises EStilbrook
    /// naming the file when it cannot.
    void WriteTo(const std::string& path) const;
};

}  // namespace stilbrook
