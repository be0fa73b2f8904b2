#include "session/ConvertMiscOptions.h"

#include "platform/IniFile.h"

namespace stilbrook {

void TConvertMiscOptions::SaveTo(TIniFile& ini, const std::string& section) {
    ini.WriteInteger(section, "ErrorsToAllow", ErrorsToAllow);
    ini.WriteString(section, "LogFile", LogFile);
}

void TConvertMiscOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    ErrorsToAllow = ini.ReadInteger(section, "ErrorsToAllow", kDefaultErrorsToAllow);
    LogFile = ini.ReadString(section, "LogFile", "");
}

bool TConvertMiscOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TConvertMiscOptions*>(&other);
    return that != nullptr && ErrorsToAllow == that->ErrorsToAllow && LogFile == that->LogFile;
}

}  // namespace stilbrook
