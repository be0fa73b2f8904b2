#include "base/ConfigSettings.h"

#include <limits>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/IniFile.h"
#include "platform/TextUtil.h"
#include "platform/UserFolders.h"

namespace stilbrook {

namespace {

// Counted in characters, not bytes; it keeps a warning readable when a value is very long.
constexpr std::size_t kShownValueLength = 80;
constexpr const char* kBatchSizeVariable = "STILBROOK_MONGO_BATCH_SIZE";

/// Reads the values of config.ini and notes each one it cannot take as
/// written, with the value it uses instead, so that a typing slip is not
/// silently replaced by a default.
class TConfigFileReader {
public:
    TConfigFileReader(const std::string& path, std::vector<std::string>& warnings)
        : ini_(path), path_(path), warnings_(warnings) {}

    /// The value without a comment behind it; empty when absent. A ";" that
    /// starts the value or follows a blank begins a comment, so that lines
    /// like "MongoBatchSize=500   ; documents per insert" read as meant.
    std::string Text(const char* section, const char* key) const {
        std::string value = ini_.ReadString(section, key, "");
        // Each ";" is tried in turn, because one inside a value does not count: "a;b ;c" passes
        // over the first, stops at the second and gives "a;b".
        for (std::size_t at = value.find(';'); at != std::string::npos; at = value.find(';', at + 1)) {
            if (at == 0 || value[at - 1] == ' ' || value[at - 1] == '\t') return Trim(value.substr(0, at));
        }
        return value;
    }

    std::string String(const char* section, const char* key, const std::string& defaultValue) const {
        // A key that is present but empty gives an empty string and not the default, unlike in
        // Count and Flag.
        return ini_.ValueExists(section, key) ? Text(section, key) : defaultValue;
    }

    /// A whole number within [low, high]; one outside is taken to the bound.
    int Count(const char* section, const char* key, int defaultValue, int low, int high) {
        // With a range from 1, "0" gives 1 and a warning, "abc" gives the default and a warning,
        // and an absent or empty value gives the default silently.
        std::string text = Text(section, key);
        if (text.empty()) return defaultValue;
        long long value = 0;
        if (!TryParseInt64(text, value)) {
            Warn(section, key, text, "is not a whole number", std::to_string(defaultValue));
            return defaultValue;
        }
        if (value >= low && value <= high) return static_cast<int>(value);
        // Clamped while still 64 bits wide, so a huge number ends at the bound and does not wrap
        // when it becomes an int.
        int used = static_cast<int>(std::clamp<long long>(value, low, high));
        Warn(section, key, text, OutOfRange(low, high), std::to_string(used));
        return used;
    }

    /// 0 or another whole number (true).
    bool Flag(const char* section, const char* key, bool defaultValue) {
        std::string text = Text(section, key);
        if (text.empty()) return defaultValue;
        long long value = 0;
        // Any whole number but 0 is true, so "2" passes without a warning while "yes" gets one.
        if (TryParseInt64(text, value)) return value != 0;
        Warn(section, key, text, "is not 0 or 1", defaultValue ? "1" : "0");
        return defaultValue;
    }

    /// The index of the value among `names` (ignoring case); the first name
    /// is the default.
    std::size_t Choice(const char* section, const char* key, const std::vector<std::string>& names) {
        std::string text = Text(section, key);
        if (text.empty()) return 0;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (SameText(text, names[i])) return i;
        }
        // Lists the accepted names for the message, as in "is not Auto, Double or Decimal128".
        // `names` must not be empty, as both the last and the first entry are used.
        std::vector<std::string> others(names.begin(), names.end() - 1);
        Warn(section, key, text, "is not " + Join(others, ", ") + " or " + names.back(), names.front());
        return 0;
    }

    static std::string OutOfRange(long long low, long long high) {
        return "is out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")";
    }

    /// "A=B is out of range ...; C is used": one line naming the value.
    static std::string Warning(const std::string& setting, const std::string& value, const std::string& problem,
                               const std::string& used) {
        // Cut by characters so that a multi-byte one is not split.
        std::string shown = Utf8Length(value) > kShownValueLength ? Utf8Left(value, kShownValueLength) + "..." : value;
        return setting + "=" + shown + " " + problem + "; " + used + " is used";
    }

private:
    void Warn(const char* section, const char* key, const std::string& value, const std::string& problem,
              const std::string& used) {
        // The file, section and key go in front so that the user can find the line to correct.
        std::string setting = path_ + ": [" + section + "] " + key;
        warnings_.push_back(Warning(setting, value, problem, used));
    }

    TIniFile ini_;
    std::string path_;
    // A reference into the settings being filled, which therefore have to outlive the reader.
    std::vector<std::string>& warnings_;
};

// Created on first use, so it is ready even for code that runs during static initialization.
// Current hands out a reference to this object, so later changes by Load or SetCurrent show
// through references taken earlier.
TConfigSettings& CurrentSettings() {
    static TConfigSettings settings;
    return settings;
}

}  // namespace

TConfigSettings TConfigSettings::ReadFrom(const std::string& path) {
    // The file is read first, so the variable has the last word and the file's batch size remains
    // as the fallback.
    TConfigSettings settings = ReadFile(path);
    const char* batch = std::getenv(kBatchSizeVariable);
    // A variable that is set but empty counts as not set and causes no warning.
    if (batch == nullptr || *batch == '\0') return settings;
    long long size = 0;
    if (!TryParseInt64(batch, size)) {
        // Here the value in use is the one from the file, or its default, and the warning names
        // that one.
        settings.Warnings.push_back(TConfigFileReader::Warning(
            kBatchSizeVariable, batch, "is not a whole number", std::to_string(settings.MongoBatchSize)));
        return settings;
    }
    settings.MongoBatchSize = static_cast<int>(std::clamp<long long>(size, 1, kMaxMongoBatchSize));
    // A difference shows that clamping took effect: 0 becomes 1 and is reported, while 500 stays
    // and is not.
    if (settings.MongoBatchSize != size) {
        settings.Warnings.push_back(TConfigFileReader::Warning(kBatchSizeVariable, batch,
                                                               TConfigFileReader::OutOfRange(1, kMaxMongoBatchSize),
                                                               std::to_string(settings.MongoBatchSize)));
    }
    return settings;
}

TConfigSettings TConfigSettings::ReadFile(const std::string& path) {
    TConfigSettings settings;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return settings;
    TConfigFileReader file(path, settings.Warnings);
    // "[Unload]" is the older place of the key.
    settings.ReadBuffer = file.Count("DBRead", "ReadBuffer", kDefaultReadBuffer, 1, kMaxReadBuffer);
    if (settings.ReadBuffer == kDefaultReadBuffer) {
        settings.ReadBuffer = file.Count("Unload", "ReadBuffer", kDefaultReadBuffer, 1, kMaxReadBuffer);
    }
    settings.DefaultFieldType = file.String("DBImport", "DefaultFieldType", "");
    settings.NotCreateEmptyExportFile = file.Flag("DBExport", "NotCreateEmptyExportFile", false);
    settings.PasswordKey = file.String("Security", "PasswordKey", kBuiltInPasswordKey);
    settings.OdbcDriver = file.String("MsSql", "OdbcDriver", kDefaultOdbcDriver);
    settings.OdbcAttributes = file.String("MsSql", "OdbcAttributes", kDefaultOdbcAttributes);
    settings.LoginTimeout = file.Count("MsSql", "LoginTimeout", kDefaultLoginTimeout, 1, kMaxLoginTimeout);
    settings.QueryTimeout = file.Count("MsSql", "QueryTimeout", kDefaultQueryTimeout, 0, kMaxQueryTimeout);
    // A bound on both keeps a typing slip from stalling a run for days.
    settings.WriteRetries = file.Count("Convert", "WriteRetries", kDefaultWriteRetries, 0, kMaxWriteRetries);
    settings.WriteRetryPauseMs =
        file.Count("Convert", "WriteRetryPauseMs", kDefaultWriteRetryPauseMs, 0, kMaxWriteRetryPauseMs);
    settings.MongoSocketTimeout =
        file.Count("Convert", "MongoSocketTimeout", kDefaultMongoSocketTimeout, 0, kMaxMongoSocketTimeout);
    settings.VerifyCounts = file.Flag("Convert", "VerifyCounts", false);
    settings.AtomicReplace = file.Flag("Convert", "AtomicReplace", true);
    settings.LeaseSeconds = file.Count("Convert", "LeaseSeconds", kDefaultLeaseSeconds, 1, kMaxLeaseSeconds);
    settings.PartitionMinRows =
        file.Count("Convert", "PartitionMinRows", kDefaultPartitionMinRows, 0, std::numeric_limits<int>::max());
    settings.EmbedCacheRows =
        file.Count("Convert", "EmbedCacheRows", kDefaultEmbedCacheRows, 0, std::numeric_limits<int>::max());
    settings.ReportFile = file.String("Convert", "ReportFile", "");
    settings.MongoBatchSize =
        file.Count("Convert", "MongoBatchSize", kDefaultMongoBatchSize, 1, kMaxMongoBatchSize);
    settings.TypeBySource = file.Flag("Convert", "TypeBySource", true);
    settings.DecimalAs =
        static_cast<TDecimalAs>(file.Choice("Convert", "DecimalAs", {"Auto", "Double", "Decimal128"}));
    settings.BinaryAs = static_cast<TBinaryAs>(file.Choice("Convert", "BinaryAs", {"HexText", "BinData"}));
    return settings;
}

std::string TConfigSettings::UserFilePath() {
    return ProductDataFolder("Stilbrook") + "config.ini";
}

const TConfigSettings& TConfigSettings::Current() { return CurrentSettings(); }

// The new settings are read completely before they are assigned, so an exception while reading
// leaves the current ones as they were.
void TConfigSettings::Load() { CurrentSettings() = ReadFrom(UserFilePath()); }

void TConfigSettings::SetCurrent(const TConfigSettings& settings) { CurrentSettings() = settings; }

}  // namespace stilbrook
