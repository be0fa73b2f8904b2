#pragma once

#include <string>

namespace stilbrook {

/// The optional per-user file "config.ini" in the product data folder
/// "Stilbrook", read once at start-up; a missing file or key keeps the default.
class TConfigSettings {
public:
    static constexpr int kDefaultReadBuffer = 50;

    /// Rows fetched per round trip: "DBRead"/"ReadBuffer", and when that gives
    /// 50, "Unload"/"ReadBuffer".
    int ReadBuffer = kDefaultReadBuffer;
    /// "DBImport"/"DefaultFieldType": the default column type of new tables.
    std::string DefaultFieldType;
    /// "DBExport"/"NotCreateEmptyExportFile": skip items whose source has no rows.
    bool NotCreateEmptyExportFile = false;
    /// "Security"/"PasswordKey": the key text of the stored-password cipher.
    std::string PasswordKey = kBuiltInPasswordKey;

    static constexpr const char* kBuiltInPasswordKey = "Veltrane Stilbrook";

    /// Reads the file at `path` (defaults when it does not exist).
    static TConfigSettings ReadFrom(const std::string& path);
    /// The path of the user's file ("config.ini" in the product data folder).
    static std::string UserFilePath();

    /// The settings of this process, read by `Load` at start-up.
    static const TConfigSettings& Current();
    static void Load();
    static void SetCurrent(const TConfigSettings& settings);
};

}  // namespace stilbrook
