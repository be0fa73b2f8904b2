#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "mongo/BsonDocument.h"

namespace stilbrook {

/// Where and as whom to connect. `Host` may be a whole "mongodb://" or
/// "mongodb+srv://" connection string; then `Port` is not used and a
/// non-empty Database, Username or Password overrides the string's.
struct TMongoEndpoint {
    std::string Host;
    int Port = 27017;
    std::string Database;
    std::string Username;
    std::string Password;

    bool IsConnectionString() const;
    /// "host:port", or the connection string without its password.
    std::string Describe() const;
};

/// One client of a MongoDB server, bound to one database: commands, inserts
/// and queries. Authentication uses SCRAM-SHA-256 and falls back to
/// SCRAM-SHA-1 for servers or users that only have the older mechanism.
class TMongoClient {
public:
    /// Connects and checks the server answers; raises "MongoWire: failed to
    /// connect to "host:port"" or "MongoWire: failed to authenticate as "user"".
    explicit TMongoClient(const TMongoEndpoint& endpoint);
    ~TMongoClient();
    TMongoClient(const TMongoClient&) = delete;
    TMongoClient& operator=(const TMongoClient&) = delete;

    const std::string& Database() const { return database_; }

    /// Runs a command on the client's database. When the answer's "ok" is
    /// not 1 it raises "Command "<first key>" failed: <errmsg>" (or
    /// "Unspecified error with "<first key>"" without one); other failures
    /// raise "Command failed: <reason>".
    TBsonDocument RunCommand(const TBsonDocument& command);
    TBsonDocument RunAdminCommand(const TBsonDocument& command);
    /// { ping: 1 } to "admin"; never raises.
    bool Ping();
    /// Inserts one document into a collection of the client's database.
    void Insert(const std::string& collection, const TBsonDocument& document);
    void Logout();

private:
    friend class TMongoQuery;
    struct Handle;
    TBsonDocument Run(const std::string& database, const TBsonDocument& command);

    std::unique_ptr<Handle> handle_;
    std::string database_;
};

}  // namespace stilbrook
