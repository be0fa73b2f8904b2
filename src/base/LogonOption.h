#pragma once

#include <string>
#include <vector>

#include "platform/Object.h"

namespace stilbrook {

class TIniFile;
class TParamList;
class TSettingsStore;

/// What identifies a server and an account, in three stored forms: a saved
/// logon under a key of the settings store, a section of a session file, and
/// command-line parameters. The password is clear text in memory and
/// enciphered wherever it is stored.
class TLogonOption : public TObject {
public:
    std::string Password;
    bool SavePassword = false;
    /// Stored passwords are always written enciphered.
    bool PasswordEncrypted = true;
    /// Why `Validate` failed.
    std::string ErrorMessage;

    /// The key that holds the saved logons of this kind.
    virtual std::string GetRegistryKey() const = 0;
    virtual bool Validate() = 0;
    /// Reads the saved logon `name` (a display name).
    virtual void LoadFromRegistry(const std::string& name);
    virtual void SaveToRegistry(const std::string& name);
    /// Reads the logon from a section of a session file.
    virtual void LoadFromIni(const std::string& fileName, const std::string& section);
    /// Writes the logon into a section of a session file, keeping everything
    /// else in the file; the file becomes readable by its owner only.
    virtual void SaveToIni(const std::string& fileName, const std::string& section);
    virtual std::string GetDBType() const = 0;
    virtual void LoadFromParams(const TParamList& params) = 0;
    /// The logon as command-line parameters, each with a leading blank.
    virtual std::string GetCmdLineParams() const = 0;
    virtual std::string GetDescription() const { return {}; }

    /// The sub-key of a saved logon: the display name with "\" written "//".
    static std::string SubKeyName(const std::string& displayName);
    /// The display names of the saved logons under `baseKey`.
    static std::vector<std::string> RecentLogons(const std::string& baseKey);
    /// The value "Last" + role + "Server" under `baseKey`.
    static std::string LastLogon(const std::string& baseKey, const std::string& role);
    static void SetLastLogon(const std::string& baseKey, const std::string& role,
                             const std::string& displayName);

protected:
    /// The fields after the password values, in their stored order.
    virtual void LoadFieldsFromRegistry(const TSettingsStore& store, const std::string& key) = 0;
    virtual void SaveFieldsToRegistry(TSettingsStore& store, const std::string& key) = 0;
    virtual void LoadFieldsFromIni(const TIniFile& ini, const std::string& section) = 0;
    virtual void SaveFieldsToIni(TIniFile& ini, const std::string& section) = 0;
    /// The password values a saved logon stores; a kind may store none.
    virtual bool SavesPasswordToRegistry() const { return SavePassword; }

    /// "Save Password", "PasswordEncrypted", "Password" of a saved logon.
    void SavePasswordToRegistry(TSettingsStore& store, const std::string& key, bool save,
                                const std::string& password) const;
    /// " name="value"": one parameter of `GetCmdLineParams`.
    static std::string CmdLineParam(const std::string& name, const std::string& value) {
        return " " + name + "=\"" + value + "\"";
    }
    /// Reads a password value written enciphered (or clear, when `encrypted` is false).
    static std::string ReadPassword(const std::string& stored, bool encrypted);
    static bool ReadBool(const TSettingsStore& store, const std::string& key,
                         const std::string& name);
    static std::string ReadText(const TSettingsStore& store, const std::string& key,
                                const std::string& name);
};

}  // namespace stilbrook
