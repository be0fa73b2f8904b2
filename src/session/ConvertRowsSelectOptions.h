#pragma once

#include <cstdint>
#include <string>

#include "session/DataConvertModel.h"

namespace stilbrook {

/// Which rows of each item are loaded: all, or a part after skipping some.
class TConvertRowsSelectOptions : public TDataConvertModel {
public:
    /// "All" or "Part".
    std::string LoadRowsType;
    std::int64_t LoadRows = 0;
    std::int64_t SkipRows = 0;

    void SaveTo(TIniFile& ini, const std::string& section) override;
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
};

}  // namespace stilbrook
