#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/ItemCheck.h"
#include "engine/ItemCounts.h"

namespace stilbrook {

/// How one item of a run went, for the run's report to machines.
struct TItemReport {
    std::string Source;
    std::string Target;
    /// "Append", "Replace" or "Merge"; empty when the run does not say.
    std::string LoadType;
    /// "succeeded", "partly" (rows rejected, or the run stopped in it) or
    /// "failed".
    std::string Status = "failed";
    TItemCounts Counts;
    double Seconds = 0;
    /// The rejected-rows file, when the item saved rows to it.
    std::string RejectedFile;
    /// The lines that proved (or did not prove) the item, in their order.
    std::vector<std::string> Checks;
    /// What comparing the target with the source found; none when the run
    /// did not compare it.
    std::optional<TContentOutcome> Content;
    /// Why the item failed; empty when it did not.
    std::string Error;
};

}  // namespace stilbrook
