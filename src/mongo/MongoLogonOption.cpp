#include "mongo/MongoLogonOption.h"

#include <cstdint>

#include "base/ParamList.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

int ParsePort(const std::string& text) {
    long long port = 0;
    if (!TryParseInt64(text, port) || port < INT32_MIN || port > INT32_MAX) {
        throw EStilbrook("'" + text + "' is not a valid integer value");
    }
    return static_cast<int>(port);
}

}  // namespace

std::string TMongoLogonOption::GetRegistryKey() const { return "Software\\Veltrane\\MongoList"; }

bool TMongoLogonOption::Validate() {
    if (Host.empty()) {
        ErrorMessage = "Please enter Host (hostname or ip).";
        return false;
    }
    ErrorMessage.clear();
    return true;
}

void TMongoLogonOption::LoadFromParams(const TParamList& params) {
    Host = params.Value("mongo_host", "host");
    Port = ParsePort(params.Value("mongo_port", "port"));
    Database = params.Value("mongo_database", "database");
    Username = params.Value("mongo_username", "username");
    Password = params.Value("mongo_password", "password");
}

std::string TMongoLogonOption::GetCmdLineParams() const {
    return CmdLineParam("mongo_username", Username) + CmdLineParam("mongo_password", Password) +
           CmdLineParam("mongo_host", Host) + CmdLineParam("mongo_database", Database) +
           CmdLineParam("mongo_port", std::to_string(Port));
}

std::string TMongoLogonOption::GetDisplayName() const {
    return Username + "@" + Host + ":" + std::to_string(Port) + ":" + Database;
}

void TMongoLogonOption::LoadFieldsFromRegistry(const TSettingsStore& store, const std::string& key) {
    Host = ReadText(store, key, "Host");
    Port = static_cast<int>(store.ReadInteger(key, "Port").value_or(kDefaultPort));
    Database = ReadText(store, key, "Database");
    Username = ReadText(store, key, "Username");
}

void TMongoLogonOption::SaveFieldsToRegistry(TSettingsStore& store, const std::string& key) {
    store.WriteString(key, "Host", Host);
    store.WriteInteger(key, "Port", Port);
    store.WriteString(key, "Database", Database);
    store.WriteString(key, "Username", Username);
}

void TMongoLogonOption::LoadFieldsFromIni(const TIniFile& ini, const std::string& section) {
    Host = ini.ReadString(section, "Host", "localhost");
    Port = static_cast<int>(ini.ReadInteger(section, "Port", kDefaultPort));
    Database = ini.ReadString(section, "Database", "test");
    Username = ini.ReadString(section, "Username", "");
}

void TMongoLogonOption::SaveFieldsToIni(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "DBType", GetDBType());
    ini.WriteString(section, "Host", Host);
    ini.WriteInteger(section, "Port", Port);
    ini.WriteString(section, "Database", Database);
    ini.WriteString(section, "Username", Username);
}

}  // namespace stilbrook
