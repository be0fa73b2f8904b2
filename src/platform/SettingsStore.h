#pragma once

#include <optional>
#include <string>
#include <vector>

namespace stilbrook {

/// The per-user settings store: keys addressed by backslash-separated paths
/// such as "Software\Veltrane\Stilbrook", each holding named values and
/// sub-keys. Key paths and value names are matched ignoring case.
///
/// Everything lives in one file (default `$XDG_CONFIG_HOME/Veltrane/settings.ini`,
/// `~/.config/Veltrane/settings.ini` when the variable is unset). Every
/// operation reads the file afresh; every change is written atomically
/// (temporary file + rename) while holding an exclusive lock on a companion
/// lock file, so two processes never lose each other's changes. The file has
/// mode 0600: it holds enciphered passwords.
///
/// Values are text of any content (line breaks, leading blanks) and round-trip
/// exactly. Integers are stored as their decimal text.
class TSettingsStore {
public:
    /// The store of the current user at the default location.
    TSettingsStore();
    /// A store in a file of the caller's choosing (tests).
    explicit TSettingsStore(std::string filePath);

    static std::string DefaultFilePath();
    const std::string& FilePath() const { return filePath_; }

    bool KeyExists(const std::string& keyPath) const;
    /// Creates the key (and its parents) when missing.
    void CreateKey(const std::string& keyPath);
    /// Removes the key with its values and all its sub-keys.
    void DeleteKey(const std::string& keyPath);
    /// Names of the direct sub-keys, in the order they were created.
    std::vector<std::string> GetKeyNames(const std::string& keyPath) const;

    bool ValueExists(const std::string& keyPath, const std::string& name) const;
    std::optional<std::string> ReadString(const std::string& keyPath, const std::string& name) const;
    /// Writes the value, creating the key when needed.
    void WriteString(const std::string& keyPath, const std::string& name, const std::string& value);
    std::optional<long long> ReadInteger(const std::string& keyPath, const std::string& name) const;
    void WriteInteger(const std::string& keyPath, const std::string& name, long long value);
    void DeleteValue(const std::string& keyPath, const std::string& name);
    /// Value names of the key, in the order they were first written.
    std::vector<std::string> GetValueNames(const std::string& keyPath) const;

private:
    std::string filePath_;
};

}  // namespace stilbrook
