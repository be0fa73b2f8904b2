#include "session/ConvertRowsSelectOptions.h"

#include "platform/IniFile.h"

namespace stilbrook {

void TConvertRowsSelectOptions::SaveTo(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "LoadRowsType", LoadRowsType);
    ini.WriteInteger(section, "LoadRows", LoadRows);
    ini.WriteInteger(section, "SkipRows", SkipRows);
}

void TConvertRowsSelectOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    LoadRowsType = ini.ReadString(section, "LoadRowsType", "");
    LoadRows = ini.ReadInteger(section, "LoadRows", 0);
    SkipRows = ini.ReadInteger(section, "SkipRows", 0);
}

bool TConvertRowsSelectOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TConvertRowsSelectOptions*>(&other);
    return that != nullptr && LoadRowsType == that->LoadRowsType && LoadRows == that->LoadRows &&
           SkipRows == that->SkipRows;
}

}  // namespace stilbrook
