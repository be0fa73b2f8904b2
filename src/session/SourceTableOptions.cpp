#include "session/SourceTableOptions.h"

#include "platform/IniFile.h"

namespace stilbrook {

void TSourceTableOptions::SaveTo(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "SourceTable", Table);
}

void TSourceTableOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    Table = ini.ReadString(section, "SourceTable", "");
    if (Table.empty()) Table = ini.ReadString(section, "Table", "");
}

bool TSourceTableOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TSourceTableOptions*>(&other);
    return that != nullptr && Table == that->Table;
}

}  // namespace stilbrook
