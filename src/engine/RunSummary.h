#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ItemCounts.h"

namespace stilbrook {

/// What a run of items ends its report with: how it was stopped, its total,
/// and which items failed or did not verify; from one executor, or gathered
/// from several that ran items side by side.
struct TRunSummary {
    int ItemCount = 0;
    /// The items the run got to.
    int Reached = 0;
    std::int64_t TotalRecords = 0;
    std::vector<std::string> Failed;
    std::vector<std::string> Unverified;
    /// What stopped the run ("SIGTERM"); empty when nothing did.
    std::string StopReason;
    TItemCounts Counts;

    /// Adds what another part of the same run did.
    void Add(const TRunSummary& part);
    /// The closing lines, through `report`; `noun` names the items.
    void Write(const std::function<void(const std::string&)>& report, const std::string& noun) const;
};

}  // namespace stilbrook
