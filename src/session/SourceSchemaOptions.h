#pragma once

#include <string>
#include <vector>

#include "session/DataConvertModel.h"

namespace stilbrook {

/// The schema of a table source, whether views are listed beside tables, and
/// the tables (and views) of that schema as last read from the source.
class TSourceSchemaOptions : public TDataConvertModel {
public:
    /// Starts on the dictionary's current schema, or its default one.
    void SetServices(const TSessionServices& services) override;

    std::string Schema;
    bool ShowViews = false;
    std::vector<std::string> Tables;

    void SaveTo(TIniFile& ini, const std::string& section) override;
    /// Reads "SourceSchema" (else "Schema") and "ShowViews", then re-reads the tables.
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    /// Tables of the schema from the source, plus its views when `ShowViews`.
    void ReadTables();
};

}  // namespace stilbrook
