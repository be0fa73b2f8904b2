#pragma once

#include <string>

#include "base/LogonOption.h"

namespace stilbrook {

/// The logon of the MongoDB target. `Host` is a host name or address, or a
/// whole "mongodb://" / "mongodb+srv://" connection string (then `Port` is
/// not used, and a non-empty Database, Username or Password overrides the
/// string's).
class TMongoLogonOption : public TLogonOption {
public:
    static constexpr int kDefaultPort = 27017;

    std::string Host;
    int Port = kDefaultPort;
    std::string Database;
    std::string Username;

    /// "Software\Veltrane\MongoList".
    std::string GetRegistryKey() const override;
    /// Fails with "Please enter Host (hostname or ip)." without a host.
    bool Validate() override;
    std::string GetDBType() const override { return "Mongo"; }
    /// Host, port, database, user and password from "mongo_*" names or the
    /// plain names; a port that is not a number raises the conversion error.
    void LoadFromParams(const TParamList& params) override;
    std::string GetCmdLineParams() const override;

    /// Username + "@" + Host + ":" + Port + ":" + Database.
    std::string GetDisplayName() const;

protected:
    void LoadFieldsFromRegistry(const TSettingsStore& store, const std::string& key) override;
    void SaveFieldsToRegistry(TSettingsStore& store, const std::string& key) override;
    void LoadFieldsFromIni(const TIniFile& ini, const std::string& section) override;
    void SaveFieldsToIni(TIniFile& ini, const std::string& section) override;
};

}  // namespace stilbrook
