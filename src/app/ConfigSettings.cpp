/*
 * Loads the user's settings into one process-wide object that the rest of the program reads
 * through Current. Load replaces that object in place, so a reference taken earlier shows the new
 * values, and a caller that asks before Load gets the defaults.
 */
#include "app/ConfigSettings.h"

#include <filesystem>
#include <system_error>

#include "platform/IniFile.h"
#include "platform/UserFolders.h"

namespace stilbrook {

namespace {

TConfigSettings& CurrentSettings() {
    static TConfigSettings settings;
    return settings;
}

}  // namespace

TConfigSettings TConfigSettings::ReadFrom(const std::string& path) {
    TConfigSettings settings;
    std::error_code error;
    // The error_code overload does not throw, so a path that cannot be examined gives the defaults
    // just as a missing file does.
    if (!std::filesystem::exists(path, error)) return settings;
    TIniFile ini(path);
    auto readBuffer = ini.ReadInteger("DBRead", "ReadBuffer", kDefaultReadBuffer);
    // A 50 written out under DBRead counts as unset: with DBRead 50 and Unload 200 the result is
    // 200.
    if (readBuffer == kDefaultReadBuffer) {
        readBuffer = ini.ReadInteger("Unload", "ReadBuffer", kDefaultReadBuffer);
    }
    settings.ReadBuffer = static_cast<int>(readBuffer);
    settings.DefaultFieldType = ini.ReadString("DBImport", "DefaultFieldType", "");
    settings.NotCreateEmptyExportFile = ini.ReadBool("DBExport", "NotCreateEmptyExportFile", false);
    settings.PasswordKey = ini.ReadString("Security", "PasswordKey", kBuiltInPasswordKey);
    settings.OdbcDriver = ini.ReadString("MsSql", "OdbcDriver", kDefaultOdbcDriver);
    settings.OdbcAttributes = ini.ReadString("MsSql", "OdbcAttributes", kDefaultOdbcAttributes);
    return settings;
}

std::string TConfigSettings::UserFilePath() {
    return ProductDataFolder("Stilbrook") + "config.ini";
}

const TConfigSettings& TConfigSettings::Current() { return CurrentSettings(); }

void TConfigSettings::Load() { CurrentSettings() = ReadFrom(UserFilePath()); }

void TConfigSettings::SetCurrent(const TConfigSettings& settings) { CurrentSettings() = settings; }

}  // namespace stilbrook
