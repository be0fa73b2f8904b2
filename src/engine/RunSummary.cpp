#include "engine/RunSummary.h"

namespace stilbrook {

void TRunSummary::Add(const TRunSummary& part) {
    Reached += part.Reached;
    TotalRecords += part.TotalRecords;
    Failed.insert(Failed.end(), part.Failed.begin(), part.Failed.end());
    Unverified.insert(Unverified.end(), part.Unverified.begin(), part.Unverified.end());
    if (StopReason.empty()) StopReason = part.StopReason;
    Counts.Read += part.Counts.Read;
    Counts.Written += part.Counts.Written;
    Counts.Rejected += part.Counts.Rejected;
    Counts.Skipped += part.Counts.Skipped;
}

void TRunSummary::Write(const std::function<void(const std::string&)>& report, const std::string& noun) const {
    if (!StopReason.empty()) report("Stopped by " + StopReason + " after " + Counts.Text());
    report("Total Convert Records: " + std::to_string(TotalRecords));
    report("End Convert");
    if (ItemCount > 1) {
        auto failed = static_cast<int>(Failed.size());
        report("Total " + std::to_string(ItemCount) + " " + noun);
        report("Converted " + std::to_string(Reached) + " " + noun);
        report("Succeeded " + std::to_string(Reached - failed) + " " + noun);
        report("Failed (partly) " + std::to_string(failed) + " " + noun);
        if (failed > 0) {
            report("Failed (partly) " + noun + ":");
            for (const auto& name : Failed) report(name);
        }
    }
    if (Unverified.empty()) return;
    report("NOT VERIFIED " + std::to_string(Unverified.size()) + " " + noun + ":");
    for (const auto& name : Unverified) report(name);
}

}  // namespace stilbrook
