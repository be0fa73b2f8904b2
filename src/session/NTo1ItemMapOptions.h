#pragma once

#include "session/ItemMapOptions.h"

namespace stilbrook {

/// The map of many tables into one collection: each item is the next table;
/// the destination learns whether it is in the first or the last item.
class TNTo1ItemMapOptions : public TItemMapOptions {
public:
    void SaveTo(TIniFile& ini, const std::string& section) override {}
    void LoadFrom(const TIniFile& ini, const std::string& section) override {}
    bool Equals(const TDataConvertModel& other) const override { return true; }
    void ConfigOne(int index) override;
};

}  // namespace stilbrook
