#include "session/ConvertMiscOptions.h"

#include <charconv>

#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/TextUtil.h"

namespace stilbrook {

void TConvertMiscOptions::SaveTo(TIniFile& ini, const std::string& section) {
    ini.WriteInteger(section, "ErrorsToAllow", ErrorsToAllow);
    ini.WriteString(section, "LogFile", LogFile);
    if (Workers != 1) ini.WriteInteger(section, "Workers", Workers);
}

void TConvertMiscOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    ErrorsToAllow = ini.ReadInteger(section, "ErrorsToAllow", kDefaultErrorsToAllow);
    LogFile = ini.ReadString(section, "LogFile", "");
    std::string workers = Trim(ini.ReadString(section, "Workers", ""));
    Workers = 1;
    if (workers.empty()) return;
    auto [end, error] = std::from_chars(workers.data(), workers.data() + workers.size(), Workers);
    if (error != std::errc() || end != workers.data() + workers.size() || Workers < 1 || Workers > kMaxWorkers) {
        throw EStilbrook("The session's Workers=" + workers + " is not a whole number from 1 to " +
                         std::to_string(kMaxWorkers) + ".");
    }
}

bool TConvertMiscOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TConvertMiscOptions*>(&other);
    return that != nullptr && ErrorsToAllow == that->ErrorsToAllow && LogFile == that->LogFile &&
           Workers == that->Workers;
}

}  // namespace stilbrook
