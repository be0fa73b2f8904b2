#pragma once

#include <string>

#include "session/DestSetOptions.h"

namespace stilbrook {

/// A destination of exactly one item (one collection).
class T1ItemDestSetOptions : public TDestSetOptions {
public:
    T1ItemDestSetOptions(TConvertSessionObjectFactory& factory, const std::string& destType);

    void SaveTo(TIniFile& ini, const std::string& section) override;
    /// Loads the destination options, then refreshes them from the target.
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string GetDescription() const override;

    void SetActiveItem(const std::string& item) override {}
};

}  // namespace stilbrook
