#include "base/ConfigSettings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/IniFile.h"
#include "platform/TextUtil.h"
#include "platform/UserFolders.h"

namespace stilbrook {

namespace {

int ReadCount(const TIniFile& ini, const char* section, const char* key, int defaultValue, int maxValue) {
    return static_cast<int>(std::clamp<long long>(ini.ReadInteger(section, key, defaultValue), 0, maxValue));
}

TConfigSettings& CurrentSettings() {
    static TConfigSettings settings;
    return settings;
}

}  // namespace

TConfigSettings TConfigSettings::ReadFrom(const std::string& path) {
    TConfigSettings settings = ReadFile(path);
    if (const char* batch = std::getenv("STILBROOK_MONGO_BATCH_SIZE"); batch != nullptr && *batch != '\0') {
        long long size = 0;
        if (TryParseInt64(batch, size)) {
            settings.MongoBatchSize = static_cast<int>(std::clamp<long long>(size, 1, kMaxMongoBatchSize));
        }
    }
    return settings;
}

TConfigSettings TConfigSettings::ReadFile(const std::string& path) {
    TConfigSettings settings;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return settings;
    TIniFile ini(path);
    auto readBuffer = ini.ReadInteger("DBRead", "ReadBuffer", kDefaultReadBuffer);
    if (readBuffer == kDefaultReadBuffer) {
        readBuffer = ini.ReadInteger("Unload", "ReadBuffer", kDefaultReadBuffer);
    }
    settings.ReadBuffer = static_cast<int>(readBuffer);
    settings.DefaultFieldType = ini.ReadString("DBImport", "DefaultFieldType", "");
    settings.NotCreateEmptyExportFile = ini.ReadBool("DBExport", "NotCreateEmptyExportFile", false);
    settings.PasswordKey = ini.ReadString("Security", "PasswordKey", kBuiltInPasswordKey);
    settings.OdbcDriver = ini.ReadString("MsSql", "OdbcDriver", kDefaultOdbcDriver);
    settings.OdbcAttributes = ini.ReadString("MsSql", "OdbcAttributes", kDefaultOdbcAttributes);
    settings.LoginTimeout = std::max(1, ReadCount(ini, "MsSql", "LoginTimeout", kDefaultLoginTimeout, 3600));
    settings.QueryTimeout = ReadCount(ini, "MsSql", "QueryTimeout", kDefaultQueryTimeout, 86400);
    // A bound on both keeps a typing slip from stalling a run for days.
    settings.WriteRetries = ReadCount(ini, "Convert", "WriteRetries", kDefaultWriteRetries, 100);
    settings.WriteRetryPauseMs =
        ReadCount(ini, "Convert", "WriteRetryPauseMs", kDefaultWriteRetryPauseMs, kMaxWriteRetryPauseMs);
    settings.MongoSocketTimeout =
        ReadCount(ini, "Convert", "MongoSocketTimeout", kDefaultMongoSocketTimeout, 3600);
    settings.VerifyCounts = ini.ReadBool("Convert", "VerifyCounts", false);
    settings.AtomicReplace = ini.ReadBool("Convert", "AtomicReplace", true);
    settings.LeaseSeconds = std::max(1, ReadCount(ini, "Convert", "LeaseSeconds", kDefaultLeaseSeconds, 86400));
    settings.MongoBatchSize = std::max(1, ReadCount(ini, "Convert", "MongoBatchSize", kDefaultMongoBatchSize,
                                                    kMaxMongoBatchSize));
    settings.TypeBySource = ini.ReadBool("Convert", "TypeBySource", true);
    std::string decimalAs = ini.ReadString("Convert", "DecimalAs", "Auto");
    if (SameText(decimalAs, "Double")) settings.DecimalAs = TDecimalAs::Double;
    if (SameText(decimalAs, "Decimal128")) settings.DecimalAs = TDecimalAs::Decimal128;
    if (SameText(ini.ReadString("Convert", "BinaryAs", "HexText"), "BinData")) settings.BinaryAs = TBinaryAs::BinData;
    return settings;
}

std::string TConfigSettings::UserFilePath() {
    return ProductDataFolder("Stilbrook") + "config.ini";
}

const TConfigSettings& TConfigSettings::Current() { return CurrentSettings(); }

void TConfigSettings::Load() { CurrentSettings() = ReadFrom(UserFilePath()); }

void TConfigSettings::SetCurrent(const TConfigSettings& settings) { CurrentSettings() = settings; }

}  // namespace stilbrook
