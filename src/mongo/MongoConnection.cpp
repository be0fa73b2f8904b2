/*
 * Holds at most one client, built from the public fields by Open and dropped by Close. Commands
 * reach it through Client(), which raises when there is none, so Open comes first. The client gets
 * a copy of the fields, so later changes to them wait for the next Open.
 */
#include "mongo/MongoConnection.h"

#include "log/Log.h"
#include "log/Logger.h"
#include "mongo/MongoClient.h"
#include "platform/Exceptions.h"

namespace stilbrook {

TMongoConnection::TMongoConnection() = default;

TMongoConnection::~TMongoConnection() = default;

void TMongoConnection::Open() {
    // Dropped first, so when the new client's constructor raises, no client is left, not the old
    // one.
    wire_.reset();
    TMongoEndpoint endpoint{Host, Port, Database, Username, Password};
    wire_ = std::make_unique<TMongoClient>(endpoint);
}

void TMongoConnection::Close() {
    if (!wire_) return;
    if (!Username.empty() && !Password.empty()) wire_->Logout();
    wire_.reset();
}

// Each call with a client costs a round trip to the server.
bool TMongoConnection::IsConnected() const { return wire_ && wire_->Ping(); }

TMongoClient& TMongoConnection::Client() const {
    if (!wire_) throw EStilbrook("Not connected to MongoDB.");
    return *wire_;
}

std::string TMongoConnection::RunCommand(const std::string& json) {
    TLog::GetLogger().Debug("RunCommand: " + json);
    return Client().RunCommand(TBsonDocument::FromJson(json)).ToJson();
}

TBsonDocument TMongoConnection::RunCommand(const TBsonDocument& command) {
    TLog::GetLogger().Debug("RunCommand: " + command.ToJson(false));
    return Client().RunCommand(command);
}

std::string TMongoConnection::GetBuildInfo() { return RunCommand("{ \"buildInfo\" : 1 }"); }

}  // namespace stilbrook
