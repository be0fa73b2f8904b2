#pragma once

#include "session/ItemMapOptions.h"
#include "session/NTo1FieldMap.h"

namespace stilbrook {

/// The map of many tables into one collection: each item is the next table;
/// the destination learns whether it is in the first or the last item. The
/// field map made on the first table reaches every table by column name.
class TNTo1ItemMapOptions : public TItemMapOptions {
public:
    /// A later table's columns that the first table lacks are left out
    /// instead of failing its item.
    bool IgnoreExtraColumns = false;

    void SaveTo(TIniFile& ini, const std::string& section) override;
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    void ConfigOne(int index) override;

private:
    TNTo1FieldMap fieldMap_;
};

}  // namespace stilbrook
