#pragma once

#include <cstdint>
#include <string>

#include "engine/ConvertPlan.h"
#include "session/DataConvertModel.h"

namespace stilbrook {

/// How many failed rows an item tolerates, and where the run report goes.
class TConvertMiscOptions : public TDataConvertModel {
public:
    static constexpr std::int64_t kDefaultErrorsToAllow = TConvertPlan::kDefaultErrorsToAllow;

    std::int64_t ErrorsToAllow = 0;
    std::string LogFile;

    void SaveTo(TIniFile& ini, const std::string& section) override;
    /// A file without "ErrorsToAllow" allows 50 errors.
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
};

}  // namespace stilbrook
