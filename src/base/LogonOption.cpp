#include "base/LogonOption.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/IniFile.h"
#include "platform/MyIniFile.h"
#include "platform/SettingsStore.h"
#include "platform/TextUtil.h"
#include "base/BoolText.h"
#include "base/PasswordCipher.h"

namespace stilbrook {

std::string TLogonOption::SubKeyName(const std::string& displayName) {
    return ReplaceAll(displayName, "\\", "//");
}

std::vector<std::string> TLogonOption::RecentLogons(const std::string& baseKey) {
    std::vector<std::string> names;
    for (const auto& subKey : TSettingsStore().GetKeyNames(baseKey)) {
        if (subKey == "LastTime") continue;
        names.push_back(ReplaceAll(ReplaceAll(subKey, "//", "\\"), "_$slash$_", "\\"));
    }
    return names;
}

std::string TLogonOption::LastLogon(const std::string& baseKey, const std::string& role) {
    return TSettingsStore().ReadString(baseKey, "Last" + role + "Server").value_or("");
}

void TLogonOption::SetLastLogon(const std::string& baseKey, const std::string& role,
                                const std::string& displayName) {
    TSettingsStore().WriteString(baseKey, "Last" + role + "Server", displayName);
}

bool TLogonOption::ReadBool(const TSettingsStore& store, const std::string& key,
                            const std::string& name) {
    bool value = false;
    auto text = store.ReadString(key, name);
    return text && TBoolText::TryParse(*text, value) && value;
}

std::string TLogonOption::ReadText(const TSettingsStore& store, const std::string& key,
                                   const std::string& name) {
    return store.ReadString(key, name).value_or("");
}

std::string TLogonOption::ReadPassword(const std::string& stored, bool encrypted) {
    if (!encrypted || stored.empty()) return stored;
    return TPasswordCipher().Decipher(stored);
}

void TLogonOption::SavePasswordToRegistry(TSettingsStore& store, const std::string& key, bool save,
                                          const std::string& password) const {
    store.WriteString(key, "Save Password", TBoolText::Format(save));
    store.WriteString(key, "PasswordEncrypted", TBoolText::Format(true));
    store.WriteString(key, "Password", save ? TPasswordCipher().Encipher(password) : "");
}

void TLogonOption::LoadFromRegistry(const std::string& name) {
    TSettingsStore store;
    std::string key = GetRegistryKey() + "\\" + SubKeyName(name);
    SavePassword = ReadBool(store, key, "Save Password");
    bool encrypted = ReadBool(store, key, "PasswordEncrypted");
    Password = ReadPassword(ReadText(store, key, "Password"), encrypted);
    PasswordEncrypted = true;
    LoadFieldsFromRegistry(store, key);
}

void TLogonOption::SaveToRegistry(const std::string& name) {
    TSettingsStore store;
    std::string key = GetRegistryKey() + "\\" + SubKeyName(name);
    bool save = SavesPasswordToRegistry();
    SavePasswordToRegistry(store, key, save, save ? Password : "");
    SaveFieldsToRegistry(store, key);
}

void TLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TMyIniFile ini(std::filesystem::absolute(fileName).string());
    SavePassword = ini.ReadBool(section, "SavePassword", false);
    bool encrypted = ini.ReadBool(section, "PasswordEncrypted", false);
    Password = ReadPassword(ini.ReadString(section, "Password", ""), encrypted);
    PasswordEncrypted = true;
    LoadFieldsFromIni(ini, section);
}

void TLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    ini.WriteBool(section, "SavePassword", SavePassword);
    ini.WriteBool(section, "PasswordEncrypted", true);
    ini.WriteString(section, "Password", Password.empty() ? "" : TPasswordCipher().Encipher(Password));
    SaveFieldsToIni(ini, section);
    ini.UpdateFile();
    // The file now holds an enciphered password.
    ::chmod(fileName.c_str(), S_IRUSR | S_IWUSR);
}

}  // namespace stilbrook
