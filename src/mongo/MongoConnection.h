#pragma once

#include <memory>
#include <string>

#include "mongo/BsonDocument.h"

namespace stilbrook {

class TMongoClient;

/// The logged-on MongoDB target: where it is, as whom, and the client while
/// connected.
class TMongoConnection {
public:
    TMongoConnection();
    ~TMongoConnection();

    std::string Host;
    int Port = 27017;
    /// The database the client works on; authentication runs against it.
    std::string Database;
    /// Empty for no authentication.
    std::string Username;
    std::string Password;

    /// Replaces any previous client by one connected (and authenticated when
    /// both user name and password are given). Raises the client's messages.
    void Open();
    /// Logs out when authenticated, then frees the client.
    void Close();
    /// False without a client, else whether the server answers a ping.
    bool IsConnected() const;

    /// Runs a command given as shell-form JSON on the database and answers
    /// as JSON; the text is logged at debug level first.
    std::string RunCommand(const std::string& json);
    TBsonDocument RunCommand(const TBsonDocument& command);
    /// The answer of { "buildInfo" : 1 } as JSON.
    std::string GetBuildInfo();

    /// The connected client; raises when not connected.
    TMongoClient& Client() const;
    bool HasClient() const { return wire_ != nullptr; }

private:
    std::unique_ptr<TMongoClient> wire_;
};

}  // namespace stilbrook
