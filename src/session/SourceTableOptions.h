#pragma once

#include <string>

#include "session/DataConvertModel.h"

namespace stilbrook {

/// The table (or view) a table source reads.
class TSourceTableOptions : public TDataConvertModel {
public:
    explicit TSourceTableOptions(std::string schema = {}) : Schema(std::move(schema)) {}

    std::string Table;
    std::string Schema;
    bool ShowViews = false;

    void SaveTo(TIniFile& ini, const std::string& section) override;
    /// Reads "SourceTable", else the older "Table".
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    /// Compares the table name.
    bool Equals(const TDataConvertModel& other) const override;
};

}  // namespace stilbrook
