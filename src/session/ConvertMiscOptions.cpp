#include "session/ConvertMiscOptions.h"

#include <charconv>

#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

int ReadCount(const TIniFile& ini, const std::string& section, const std::string& key, int high) {
    std::string text = Trim(ini.ReadString(section, key, ""));
    if (text.empty()) return 1;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > high) {
        throw EStilbrook("The session's " + key + "=" + text + " is not a whole number from 1 to " +
                         std::to_string(high) + ".");
    }
    return value;
}

/// Only a count other than 1 is written. A session saved over its own file
/// drops a count it no longer has, or the next run would still take it.
void WriteCount(TIniFile& ini, const std::string& section, const std::string& key, int value) {
    if (value == 1) {
        ini.DeleteKey(section, key);
    } else {
        ini.WriteInteger(section, key, value);
    }
}

}  // namespace

void TConvertMiscOptions::SaveTo(TIniFile& ini, const std::string& section) {
    ini.WriteInteger(section, "ErrorsToAllow", ErrorsToAllow);
    ini.WriteString(section, "LogFile", LogFile);
    WriteCount(ini, section, "Workers", Workers);
    WriteCount(ini, section, "Partitions", Partitions);
}

void TConvertMiscOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    ErrorsToAllow = ini.ReadInteger(section, "ErrorsToAllow", kDefaultErrorsToAllow);
    LogFile = ini.ReadString(section, "LogFile", "");
    Workers = ReadCount(ini, section, "Workers", kMaxWorkers);
    Partitions = ReadCount(ini, section, "Partitions", kMaxWorkers);
}

bool TConvertMiscOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TConvertMiscOptions*>(&other);
    return that != nullptr && ErrorsToAllow == that->ErrorsToAllow && LogFile == that->LogFile &&
           Workers == that->Workers && Partitions == that->Partitions;
}

}  // namespace stilbrook
