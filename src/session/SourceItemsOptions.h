#pragma once

#include <string>
#include <vector>

#include "session/DataConvertModel.h"

namespace stilbrook {

/// The names of the items (tables) chosen in a many-item source.
class TSourceItemsOptions : public TDataConvertModel {
public:
    std::vector<std::string> SelectedItems;

    void SaveTo(TIniFile& ini, const std::string& section) override;
    /// Reads "SelectedItems", else the older "Tables", "Collections" and
    /// "TableMaps" in that order.
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    /// The names flagged true in a "TableMaps" value (flag;name entries
    /// joined by "|"; "#" stands for ";" in values without any ";").
    static std::vector<std::string> ParseTableMaps(const std::string& value);
};

}  // namespace stilbrook
