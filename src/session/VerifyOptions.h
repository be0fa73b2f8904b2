#pragma once

#include <string>

#include "session/DataConvertModel.h"

namespace stilbrook {

/// What a run proves of each item beyond its counts: that the collection
/// holds what the source holds, compared document by document once the
/// item has loaded (TContentCheck).
class TVerifyOptions : public TDataConvertModel {
public:
    bool Content = false;

    /// Written only when set.
    void SaveTo(TIniFile& ini, const std::string& section) override;
    /// Raises for a value other than 0 or 1.
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string GetDescription() const override;
};

}  // namespace stilbrook
