#pragma once

#include "session/ItemMapSourceColumnOptions.h"

namespace stilbrook {

/// The source column of a tables-to-collections map.
class TTableItemMapSourceColumnOptions : public TItemMapSourceColumnOptions {
public:
    using TItemMapSourceColumnOptions::TItemMapSourceColumnOptions;

    /// Lists the tables of "SelectedItems" (else "SelectedTables", else
    /// "Tables"), all selected.
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
};

}  // namespace stilbrook
