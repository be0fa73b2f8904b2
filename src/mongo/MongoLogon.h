#pragma once

#include <string>

#include "mongo/MongoConnection.h"
#include "mongo/MongoLogonOption.h"

namespace stilbrook {

class TParamList;

/// Logs on to the MongoDB target from a session file section or command-line
/// values, and owns the connection and its options.
class TMongoLogon {
public:
    TMongoConnection& Connection() { return connection_; }
    TMongoLogonOption& Options() { return options_; }

    /// Raises "Can not via ini login database <db>. <reason>" on failure.
    bool LogonFromIni(const std::string& fileName, const std::string& section);
    /// Raises "Can not via cmd login database <db>. <reason>" on failure.
    bool LogonFromParams(const TParamList& params);
    void Logoff() { connection_.Close(); }
    bool IsConnected() const { return connection_.IsConnected(); }
    std::string GetDisplayName() const { return options_.GetDisplayName(); }

    /// Copies host, port, database, user and password into the connection.
    void ApplyOptions();

private:
    bool Open(const std::string& how);

    TMongoConnection connection_;
    TMongoLogonOption options_;
};

}  // namespace stilbrook
