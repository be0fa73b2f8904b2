#include "sqlserver/DBLogonOption.h"

#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "platform/TextUtil.h"
#include "base/BoolText.h"
#include "base/PasswordCipher.h"

namespace stilbrook {

namespace {

std::string KindOfProvider(const std::string& provider) {
    if (provider == "SQL Server") return "SqlServer";
    if (provider == "PostgreSQL") return "Postgres";
    return provider;
}

std::string BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace

std::string TDBLogonOption::GetRegistryKey() const {
    return "Software\\Veltrane\\" + KindOfProvider(GetProviderName()) + "List";
}

std::string TDBLogonOption::GetDescription() const {
    return "DBType: " + GetProviderName() + ", UseSSH: " + TBoolText::Format(UseSSH) +
           ", UseUnicode: " + BoolText(UseUnicode);
}

void TDBLogonOption::LoadSharedFromRegistry(const TSettingsStore& store, const std::string& key) {
    UseUnicode = ReadBool(store, key, "UseUnicode");
    UseSSH = ReadBool(store, key, "UseSSH");
    if (!UseSSH) return;
    SSHOption.SSHHost = ReadText(store, key, "SSHHost");
    SSHOption.SSHPort =
        static_cast<int>(store.ReadInteger(key, "SSHPort").value_or(TSSHConnectionOption::kDefaultPort));
    SSHOption.SSHUserName = ReadText(store, key, "SSHUserName");
    SSHOption.SSHSavePassword = ReadBool(store, key, "SSHSavePassword");
    bool encrypted = ReadBool(store, key, "SSHPasswordEncrypted");
    SSHOption.SSHPassword = ReadPassword(ReadText(store, key, "SSHPassword"), encrypted);
}

void TDBLogonOption::SaveSharedToRegistry(TSettingsStore& store, const std::string& key) const {
    store.WriteString(key, "UseUnicode", TBoolText::Format(UseUnicode));
    store.WriteString(key, "UseSSH", TBoolText::Format(UseSSH));
    if (!UseSSH) return;
    store.WriteString(key, "SSHHost", SSHOption.SSHHost);
    store.WriteInteger(key, "SSHPort", SSHOption.SSHPort);
    store.WriteString(key, "SSHUserName", SSHOption.SSHUserName);
    store.WriteString(key, "SSHSavePassword", TBoolText::Format(SSHOption.SSHSavePassword));
    store.WriteString(key, "SSHPasswordEncrypted", TBoolText::Format(true));
    store.WriteString(key, "SSHPassword", SSHOption.SSHSavePassword
                                              ? TPasswordCipher().Encipher(SSHOption.SSHPassword)
                                              : "");
}

void TDBLogonOption::LoadSharedFromIni(const TIniFile& ini, const std::string& section) {
    UseUnicode = ini.ReadBool(section, "UseUnicode", false);
    UseSSH = ini.ReadBool(section, "UseSSH", false);
    if (!UseSSH) return;
    SSHOption.SSHHost = ini.ReadString(section, "SSHHost", "");
    SSHOption.SSHPort = static_cast<int>(
        ini.ReadInteger(section, "SSHPort", TSSHConnectionOption::kDefaultPort));
    SSHOption.SSHUserName = ini.ReadString(section, "SSHUserName", "");
    SSHOption.SSHSavePassword = ini.ReadBool(section, "SSHSavePassword", false);
    bool encrypted = ini.ReadBool(section, "SSHPasswordEncrypted", false);
    SSHOption.SSHPassword = ReadPassword(ini.ReadString(section, "SSHPassword", ""), encrypted);
}

void TDBLogonOption::SaveSharedToIni(TIniFile& ini, const std::string& section) const {
    ini.WriteBool(section, "UseUnicode", UseUnicode);
    ini.WriteBool(section, "UseSSH", UseSSH);
    ini.WriteString(section, "DBType", GetProviderName());
    if (!UseSSH) return;
    ini.WriteString(section, "SSHHost", SSHOption.SSHHost);
    ini.WriteInteger(section, "SSHPort", SSHOption.SSHPort);
    ini.WriteString(section, "SSHUserName", SSHOption.SSHUserName);
    ini.WriteBool(section, "SSHSavePassword", SSHOption.SSHSavePassword);
    ini.WriteBool(section, "SSHPasswordEncrypted", true);
    ini.WriteString(section, "SSHPassword", SSHOption.SSHPassword.empty()
                                                ? ""
                                                : TPasswordCipher().Encipher(SSHOption.SSHPassword));
}

}  // namespace stilbrook
