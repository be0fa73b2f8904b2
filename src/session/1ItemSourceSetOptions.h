#pragma once

#include <string>

#include "session/SourceSetOptions.h"

namespace stilbrook {

/// A source of exactly one item (one table, or one query).
class T1ItemSourceSetOptions : public TSourceSetOptions {
public:
    T1ItemSourceSetOptions(TConvertSessionObjectFactory& factory, const std::string& sourceType);

    void SaveTo(TIniFile& ini, const std::string& section) override;
    /// Loads the source options, then samples the source.
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string GetDescription() const override;

    void ConfigItem(int index) override {}
    int GetItemCount() const override { return 1; }
};

}  // namespace stilbrook
