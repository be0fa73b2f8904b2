#pragma once

#include <string>

#include "sqlserver/DBLogonOption.h"

namespace stilbrook {

/// The logon of a SQL Server source.
class TMsSqlDBLogonOption : public TDBLogonOption {
public:
    static constexpr const char* kDefaultPort = "1433";
    static constexpr const char* kWindowsAuthentication = "Windows Authentication";
    static constexpr const char* kServerAuthentication = "SQL Server Authentication";

    std::string Username;
    std::string Server;
    std::string Port = kDefaultPort;
    std::string Database;
    /// "Windows Authentication" or "SQL Server Authentication" (from the
    /// command line also "server" or any other word).
    std::string Authentication;

    /// Server, then database, then authentication must be given.
    bool Validate() override;
    std::string GetProviderName() const override { return "SQL Server"; }
    void LoadFromParams(const TParamList& params) override;
    std::string GetCmdLineParams() const override;

    /// True for "SQL Server Authentication" or "server", ignoring case.
    bool UsesServerAuthentication() const;
    /// The port as a number; 1433 when the text is not one.
    int PortNumber() const;
    /// user@server:port:database, leaving out what is empty.
    std::string GetDisplayName() const;
    std::string GetDisplayName(const TUniConnection& connection) const override;
    /// Server, port (1433 when the text is not a number), database and, for
    /// SQL Server authentication, user name and password; Windows
    /// authentication leaves both empty.
    void ApplyToConnection(TUniConnection& connection) const override;
    /// The port as text ("1433" for port 0); the authentication name from
    /// the connection's authentication kind.
    void ReadFromConnection(const TUniConnection& connection) override;

protected:
    bool SavesPasswordToRegistry() const override;
    void LoadFieldsFromRegistry(const TSettingsStore& store, const std::string& key) override;
    void SaveFieldsToRegistry(TSettingsStore& store, const std::string& key) override;
    void LoadFieldsFromIni(const TIniFile& ini, const std::string& section) override;
    void SaveFieldsToIni(TIniFile& ini, const std::string& section) override;
};

}  // namespace stilbrook
