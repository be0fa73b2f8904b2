#include "sqlserver/MsSqlDBLogonOption.h"

#include "base/ParamList.h"
#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "platform/TextUtil.h"
#include "sqlserver/UniConnection.h"

namespace stilbrook {

bool TMsSqlDBLogonOption::Validate() {
    if (Server.empty()) {
        ErrorMessage = "Please choose Server.";
    } else if (Database.empty()) {
        ErrorMessage = "Please choose Database.";
    } else if (Authentication.empty()) {
        ErrorMessage = "Please choose Authentication.";
    } else {
        ErrorMessage.clear();
        return true;
    }
    return false;
}

bool TMsSqlDBLogonOption::UsesServerAuthentication() const {
    return SameText(Authentication, kServerAuthentication) || SameText(Authentication, "server");
}

int TMsSqlDBLogonOption::PortNumber() const {
    long long port = 0;
    if (!TryParseInt64(Port, port) || port <= 0 || port > 65535) return 1433;
    return static_cast<int>(port);
}

std::string TMsSqlDBLogonOption::GetDisplayName() const {
    std::string name;
    if (!Username.empty()) name += Username + "@";
    if (!Server.empty()) name += Server + ":";
    if (PortNumber() > 0) name += std::to_string(PortNumber()) + ":";
    name += Database;
    if (!name.empty() && name.back() == ':') name.pop_back();
    return name;
}

std::string TMsSqlDBLogonOption::GetDisplayName(const TUniConnection& connection) const {
    TMsSqlDBLogonOption live;
    live.ReadFromConnection(connection);
    return live.GetDisplayName();
}

void TMsSqlDBLogonOption::ApplyToConnection(TUniConnection& connection) const {
    connection.Server = Server;
    connection.Port = PortNumber();
    connection.Database = Database;
    bool server = UsesServerAuthentication();
    connection.Authentication = server ? TUniConnection::kServerAuthentication : TUniConnection::kWindowsAuthentication;
    connection.Username = server ? Username : "";
    connection.Password = server ? Password : "";
}

void TMsSqlDBLogonOption::ReadFromConnection(const TUniConnection& connection) {
    Username = connection.Username;
    Password = connection.Password;
    Server = connection.Server;
    Port = connection.Port == 0 ? kDefaultPort : std::to_string(connection.Port);
    Database = connection.Database;
    Authentication = SameText(connection.Authentication, TUniConnection::kServerAuthentication)
                         ? kServerAuthentication
                         : kWindowsAuthentication;
}

void TMsSqlDBLogonOption::LoadFromParams(const TParamList& params) {
    Username = params.Value("mssql_username", "username");
    Password = params.Value("mssql_password", "password");
    Server = params.Value("mssql_server", "server");
    Port = params.Value("mssql_port", "port");
    Database = params.Value("mssql_database", "database");
    Authentication = params.Value("mssql_auth", "auth");
}

std::string TMsSqlDBLogonOption::GetCmdLineParams() const {
    return CmdLineParam("mssql_username", Username) + CmdLineParam("mssql_password", Password) +
           CmdLineParam("mssql_server", Server) + CmdLineParam("mssql_port", Port) +
           CmdLineParam("mssql_database", Database) + CmdLineParam("mssql_auth", Authentication);
}

bool TMsSqlDBLogonOption::SavesPasswordToRegistry() const {
    // Windows authentication has no password of ours to keep.
    return SavePassword && UsesServerAuthentication();
}

void TMsSqlDBLogonOption::LoadFieldsFromRegistry(const TSettingsStore& store,
                                                 const std::string& key) {
    LoadSharedFromRegistry(store, key);
    Server = ReadText(store, key, "Server");
    Port = ReadText(store, key, "Port");
    Authentication = ReadText(store, key, "Authentication");
    Username = ReadText(store, key, "Username");
    Database = ReadText(store, key, "Database");
}

void TMsSqlDBLogonOption::SaveFieldsToRegistry(TSettingsStore& store, const std::string& key) {
    SaveSharedToRegistry(store, key);
    store.WriteString(key, "Server", Server);
    store.WriteString(key, "Port", Port);
    store.WriteString(key, "Authentication", Authentication);
    store.WriteString(key, "Username", UsesServerAuthentication() ? Username : "");
    store.WriteString(key, "Database", Database);
}

void TMsSqlDBLogonOption::LoadFieldsFromIni(const TIniFile& ini, const std::string& section) {
    LoadSharedFromIni(ini, section);
    Server = ini.ReadString(section, "Server", "");
    Port = ini.ReadString(section, "Port", kDefaultPort);
    Authentication = ini.ReadString(section, "Authentication", "");
    Username = ini.ReadString(section, "Username", "");
    Database = ini.ReadString(section, "Database", "");
}

void TMsSqlDBLogonOption::SaveFieldsToIni(TIniFile& ini, const std::string& section) {
    SaveSharedToIni(ini, section);
    ini.WriteString(section, "Server", Server);
    ini.WriteString(section, "Port", Port);
    ini.WriteString(section, "Authentication", Authentication);
    ini.WriteString(section, "Username", Username);
    ini.WriteString(section, "Database", Database);
}

}  // namespace stilbrook
