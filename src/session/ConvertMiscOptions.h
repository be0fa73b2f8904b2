#pragma once

#include <cstdint>
#include <string>

#include "engine/ConvertPlan.h"
#include "session/DataConvertModel.h"

namespace stilbrook {

/// How many failed rows an item tolerates, where the run report goes, and
/// how many items a command-line run loads at once.
class TConvertMiscOptions : public TDataConvertModel {
public:
    static constexpr std::int64_t kDefaultErrorsToAllow = TConvertPlan::kDefaultErrorsToAllow;
    static constexpr int kMaxWorkers = 64;

    std::int64_t ErrorsToAllow = 0;
    std::string LogFile;
    /// Items loaded side by side, each with connections of its own.
    int Workers = 1;
    /// Ranges of each item's rows loaded side by side (Append and Merge).
    int Partitions = 1;

    void SaveTo(TIniFile& ini, const std::string& section) override;
    /// A file without "ErrorsToAllow" allows 50 errors; raises for a
    /// "Workers" or "Partitions" that is not from 1 to 64.
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
};

}  // namespace stilbrook
