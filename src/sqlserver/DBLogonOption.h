#pragma once

#include <string>

#include "base/LogonOption.h"
#include "sqlserver/SSHConnectionOption.h"

namespace stilbrook {

class TUniConnection;

/// The logon of a source database: the base logon plus the Unicode switch
/// and an optional SSH tunnel.
class TDBLogonOption : public TLogonOption {
public:
    /// Copies the live connection's properties into the options.
    virtual void ReadFromConnection(const TUniConnection& connection) = 0;
    /// Sets the connection's properties from the options.
    virtual void ApplyToConnection(TUniConnection& connection) const = 0;

    bool UseUnicode = false;
    bool UseSSH = false;
    TSSHConnectionOption SSHOption;

    std::string GetRegistryKey() const override;
    std::string GetDBType() const override { return GetProviderName(); }
    /// "DBType: <provider>, UseSSH: -1|0, UseUnicode: <text>".
    std::string GetDescription() const override;
    virtual std::string GetProviderName() const = 0;
    /// The display name of a live connection (user@server:port:database).
    virtual std::string GetDisplayName(const TUniConnection& connection) const = 0;

protected:
    /// "UseUnicode", "UseSSH" and, with the tunnel on, the SSH values.
    void LoadSharedFromRegistry(const TSettingsStore& store, const std::string& key);
    void SaveSharedToRegistry(TSettingsStore& store, const std::string& key) const;
    /// "UseUnicode", "UseSSH", "DBType" and, with the tunnel on, the SSH keys.
    void LoadSharedFromIni(const TIniFile& ini, const std::string& section);
    void SaveSharedToIni(TIniFile& ini, const std::string& section) const;
};

}  // namespace stilbrook
