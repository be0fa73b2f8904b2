#include "mongo/MongoClient.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string_view>

#include <mongoc/mongoc.h>

#include "base/ConfigSettings.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "mongo/BsonAccess.h"
#include "mongo/MongoClientHandle.h"
#include "mongo/MongoCommandError.h"
#include "mongo/MongoNames.h"
#include "mongo/MongoQuery.h"
#include "platform/HostAddress.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

EMongoCommandError InsertError(const bson_error_t& error) {
    return EMongoCommandError(std::string("Command \"insert\" failed: ") + error.message,
                              static_cast<std::int32_t>(error.code));
}

constexpr std::int32_t kDefaultTimeoutMs = 5000;

/// The driver's own handler prints its messages (a failed logon among them)
/// on stdout and stderr, where they would mix with the run's report; the
/// program says what went wrong itself, so they are kept for the debug log.
void LogDriverMessage(mongoc_log_level_t level, const char* domain, const char* message, void*) {
    try {
        TLog::GetLogger().Debug(std::string("MongoWire: driver ") + mongoc_log_level_str(level) + " [" +
                                (domain ? domain : "") + "] " + (message ? message : ""));
    } catch (...) {
        // Nothing may unwind through the driver's C code; a lost line is the lesser harm.
    }
}

/// libmongoc wants one init and one cleanup per process.
void EnsureDriverInitialised() {
    struct Driver {
        Driver() {
            TLog::GetLogger();  // made first, so the logger outlives the driver's cleanup
            mongoc_log_set_handler(LogDriverMessage, nullptr);
            mongoc_init();
        }
        ~Driver() {
            mongoc_cleanup();
            mongoc_log_set_handler(nullptr, nullptr);
        }
    };
    static Driver driver;
}

struct UriDeleter {
    void operator()(mongoc_uri_t* uri) const { mongoc_uri_destroy(uri); }
};
using UriPtr = std::unique_ptr<mongoc_uri_t, UriDeleter>;

/// A time-out the connection string does not set itself.
void SetDefaultTimeout(mongoc_uri_t* uri, const char* option, std::int32_t milliseconds) {
    if (!mongoc_uri_has_option(uri, option)) mongoc_uri_set_option_as_int32(uri, option, milliseconds);
}

/// A server that stops answering holds a request for at most the socket
/// time-out ("Convert"/"MongoSocketTimeout"); the driver's own five minutes
/// would stretch a writer's retries far past their window.
void SetTimeouts(mongoc_uri_t* uri) {
    std::int32_t socket = TConfigSettings::Current().MongoSocketTimeout * 1000;
    std::int32_t connect = socket > 0 ? std::min(kDefaultTimeoutMs, socket) : kDefaultTimeoutMs;
    SetDefaultTimeout(uri, MONGOC_URI_SERVERSELECTIONTIMEOUTMS, connect);
    SetDefaultTimeout(uri, MONGOC_URI_CONNECTTIMEOUTMS, connect);
    if (socket > 0) SetDefaultTimeout(uri, MONGOC_URI_SOCKETTIMEOUTMS, socket);
}

/// Credentials and names go into the URI through its setters, never by
/// pasting them into connection-string text.
UriPtr MakeUri(const TMongoEndpoint& endpoint, const char* mechanism, bson_error_t& error) {
    UriPtr uri(endpoint.IsConnectionString()
                   ? mongoc_uri_new_with_error(endpoint.Host.c_str(), &error)
                   : mongoc_uri_new_for_host_port(endpoint.Host.c_str(),
                                                  static_cast<uint16_t>(endpoint.Port)));
    if (!uri) return nullptr;
    if (!endpoint.Database.empty()) mongoc_uri_set_database(uri.get(), endpoint.Database.c_str());
    if (!endpoint.Username.empty()) {
        // An empty password is a password like any other: the driver's
        // authentication step must never meet a user without one.
        mongoc_uri_set_username(uri.get(), endpoint.Username.c_str());
        mongoc_uri_set_password(uri.get(), endpoint.Password.c_str());
    } else if (!endpoint.Password.empty()) {
        mongoc_uri_set_password(uri.get(), endpoint.Password.c_str());
    }
    if (mechanism != nullptr) {
        mongoc_uri_set_auth_mechanism(uri.get(), mechanism);
        if (!endpoint.Database.empty() && !mongoc_uri_has_option(uri.get(), MONGOC_URI_AUTHSOURCE)) {
            mongoc_uri_set_auth_source(uri.get(), endpoint.Database.c_str());
        }
    }
    SetTimeouts(uri.get());
    return uri;
}

bool IsAuthenticationError(const bson_error_t& error) {
    // A password SCRAM-SHA-256 cannot prepare (an empty one) fails in the
    // client's SCRAM step; SCRAM-SHA-1 still lets the server answer.
    return (error.domain == MONGOC_ERROR_CLIENT && error.code == MONGOC_ERROR_CLIENT_AUTHENTICATE) ||
           error.domain == MONGOC_ERROR_SCRAM ||
           std::string(error.message).find("uthenticat") != std::string::npos;
}

/// Server answers that mean "not now" rather than "not this document": the
/// server is going down, stepping down or has lost its own network.
constexpr std::uint32_t kTransientServerCodes[] = {
    6,      // HostUnreachable
    7,      // HostNotFound
    89,     // NetworkTimeout
    91,     // ShutdownInProgress
    189,    // PrimarySteppedDown
    9001,   // SocketException
    10107,  // NotWritablePrimary
    11600,  // InterruptedAtShutdown
    11602,  // InterruptedDueToReplStateChange
    13435,  // NotPrimaryNoSecondaryOk
    13436,  // NotPrimaryOrSecondary
};

std::string FirstKey(const TBsonDocument& command) {
    auto keys = command.Keys();
    return keys.empty() ? std::string() : keys.front();
}

}  // namespace

bool IsConnectionLoss(std::uint32_t domain, std::uint32_t code) {
    switch (domain) {
        case MONGOC_ERROR_STREAM:
        case MONGOC_ERROR_SERVER_SELECTION:
            return true;
        case MONGOC_ERROR_CLIENT:
            // A new connection that cannot log in again: no row can be written.
            // A new connection whose handshake met a silent server is
            // reported here with a stream code ("socket timeout calling hello").
            return code == MONGOC_ERROR_CLIENT_AUTHENTICATE || code == MONGOC_ERROR_STREAM_SOCKET ||
                   code == MONGOC_ERROR_STREAM_CONNECT || code == MONGOC_ERROR_STREAM_NOT_ESTABLISHED;
        case MONGOC_ERROR_SERVER:
        case MONGOC_ERROR_WRITE_CONCERN:
            return std::find(std::begin(kTransientServerCodes), std::end(kTransientServerCodes), code) !=
                   std::end(kTransientServerCodes);
        default:
            return false;
    }
}

bool TMongoEndpoint::IsConnectionString() const {
    return StartsText("mongodb://", Host) || StartsText("mongodb+srv://", Host);
}

std::string TMongoEndpoint::Describe() const {
    if (!IsConnectionString()) return Host + ":" + std::to_string(Port);
    // Keep a password written into the string out of messages and logs.
    auto at = Host.find('@');
    auto scheme = Host.find("://");
    if (at == std::string::npos) return Host;
    return Host.substr(0, scheme + 3) + "..." + Host.substr(at);
}

namespace {

/// A client on `uri` that has answered a ping, or nullptr with the error.
ClientPtr ConnectAndPing(const mongoc_uri_t* uri, bson_error_t& error) {
    ClientPtr client(mongoc_client_new_from_uri_with_error(uri, &error));
    if (!client) return nullptr;
    mongoc_client_set_error_api(client.get(), MONGOC_ERROR_API_VERSION_2);
    mongoc_client_set_appname(client.get(), "stilbrook");
    bson_t ping = BSON_INITIALIZER;
    BSON_APPEND_INT32(&ping, "ping", 1);
    bson_t reply;
    bool ok = mongoc_client_command_simple(client.get(), "admin", &ping, nullptr, &reply, &error);
    bson_destroy(&reply);
    bson_destroy(&ping);
    return ok ? std::move(client) : nullptr;
}

}  // namespace

TMongoClient::TMongoClient(const TMongoEndpoint& endpoint)
    : handle_(std::make_shared<Handle>()),
      server_(endpoint.Describe()),
      host_(endpoint.IsConnectionString() ? "" : endpoint.Host),
      port_(endpoint.Port) {
    EnsureDriverInitialised();
    bool withCredentials = !endpoint.Username.empty();
    const char* mechanisms[] = {"SCRAM-SHA-256", "SCRAM-SHA-1"};
    bson_error_t error{};
    bool authFailed = false;
    for (const char* mechanism : mechanisms) {
        UriPtr uri = MakeUri(endpoint, withCredentials ? mechanism : nullptr, error);
        if (!uri) {
            throw EStilbrook("MongoWire: failed to connect to \"" + endpoint.Describe() + "\": " +
                             error.message);
        }
        handle_->client = ConnectAndPing(uri.get(), error);
        if (handle_->client) {
            const char* database = mongoc_uri_get_database(uri.get());
            database_ = database ? database : "test";
            TMongoNames::CheckDatabase(database_);
            return;
        }
        authFailed = withCredentials && IsAuthenticationError(error);
        if (!authFailed) break;
        TLog::GetLogger().Debug(std::string("MongoWire: ") + mechanism + " failed: " + error.message);
    }
    if (authFailed) {
        throw EStilbrook("MongoWire: failed to authenticate as \"" + endpoint.Username + "\": " +
                         error.message);
    }
    throw EStilbrook("MongoWire: failed to connect to \"" + endpoint.Describe() + "\": " +
                     error.message);
}

TMongoClient::~TMongoClient() = default;

namespace {

/// Commands that change nothing: sending one again on a new connection
/// cannot do anything twice.
bool OnlyReads(const std::string& command) {
    static const std::set<std::string> reads = {"buildInfo", "collStats", "count",     "dbStats",
                                                "distinct",  "hello",     "isMaster",  "listCollections",
                                                "listDatabases", "listIndexes", "ping", "serverStatus"};
    return reads.count(command) > 0;
}

}  // namespace

TBsonDocument TMongoClient::Run(const std::string& database, const TBsonDocument& command) {
    const std::string key = FirstKey(command);
    bool linkLost = false;
    try {
        return RunOnce(database, command, linkLost);
    } catch (const EMongoCommandError& error) {
        if (!linkLost || !OnlyReads(key)) throw;
        TLog::GetLogger().Info("The connection to MongoDB at " + server_ + " was lost (" + error.what() +
                               "); \"" + key + "\" is sent again on a new one.");
    }
    ++reconnects_;
    try {
        return RunOnce(database, command, linkLost);
    } catch (const EMongoCommandError& error) {
        if (!linkLost) throw;
        throw EMongoCommandError("The connection to MongoDB at " + server_ + " was lost: " + error.what(),
                                 error.Code());
    }
}

TBsonDocument TMongoClient::RunOnce(const std::string& database, const TBsonDocument& command, bool& linkLost) {
    bson_t reply;
    bson_error_t error{};
    bool ok = mongoc_client_command_simple(handle_->client.get(), database.c_str(),
                                           TBsonAccess::Raw(command), nullptr, &reply, &error);
    TBsonDocument answer = TBsonAccess::Adopt(bson_copy(&reply));
    bson_destroy(&reply);
    linkLost = false;
    if (ok) return answer;
    std::string key = FirstKey(command);
    std::int32_t code = answer.Has("code") ? static_cast<std::int32_t>(answer.GetInt64("code")) : 0;
    if (answer.Has("errmsg")) {
        throw EMongoCommandError("Command \"" + key + "\" failed: " + answer.GetString("errmsg"), code);
    }
    if (answer.Has("ok")) throw EMongoCommandError("Unspecified error with \"" + key + "\"", code);
    linkLost = IsConnectionLoss(error.domain, error.code);
    throw EMongoCommandError(std::string("Command failed: ") + error.message, 0);
}

TBsonDocument TMongoClient::RunCommand(const TBsonDocument& command) {
    return Run(database_, command);
}

TBsonDocument TMongoClient::RunAdminCommand(const TBsonDocument& command) {
    return Run("admin", command);
}

std::string TMongoClient::ServerIdentity() {
    if (!identity_.empty()) return identity_;
    TBsonDocument hello;
    hello.AppendInt32("hello", 1);
    TBsonDocument answer = RunAdminCommand(hello);
    if (answer.Has("setName")) {
        identity_ = "replica set " + answer.GetString("setName");
    } else if (host_.empty()) {
        identity_ = LowerCase(server_);
    } else {
        identity_ = CanonicalHostAddress(host_, port_);
    }
    return identity_;
}

bool TMongoClient::Ping() {
    try {
        TBsonDocument ping;
        ping.AppendInt32("ping", 1);
        TBsonDocument answer = RunAdminCommand(ping);
        return answer.Has("ok") && answer.GetDouble("ok") == 1.0;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

/// Insert options that skip the driver's check of the documents.
const bson_t* UncheckedInsert() {
    static const bson_t* options = BCON_NEW("validate", BCON_BOOL(false));
    return options;
}

}  // namespace

bool TMongoClient::InsertOnce(const std::string& collection, const TBsonDocument& document, bool check,
                              bson_error_t& error) {
    bson_t reply;
    bool ok = mongoc_collection_insert_one(handle_->Collection(database_, collection), TBsonAccess::Raw(document),
                                           check ? nullptr : UncheckedInsert(), &reply, &error);
    bson_destroy(&reply);
    return ok;
}

void TMongoClient::Insert(const std::string& collection, const TBsonDocument& document) {
    bson_error_t error{};
    if (!InsertOnce(collection, document, true, error)) throw InsertError(error);
}

bool TMongoClient::TryInsert(const std::string& collection, const TBsonDocument& document,
                             std::string& lostReason, bool driverChecks) {
    bson_error_t error{};
    if (InsertOnce(collection, document, driverChecks, error)) return true;
    if (!IsConnectionLoss(error.domain, error.code)) throw InsertError(error);
    lostReason = error.message;
    return false;
}

namespace {

std::int64_t ReplyCount(const bson_t& reply, const char* key) {
    bson_iter_t item;
    return bson_iter_init_find(&item, &reply, key) && BSON_ITER_HOLDS_NUMBER(&item) ? bson_iter_as_int64(&item) : 0;
}

/// The first write error of a write command's reply: its index, code and
/// message (`fallback` when it has none).
bool FirstWriteError(const bson_t& reply, TMongoClient::TInsertOutcome& outcome, const char* command,
                     const char* fallback = "") {
    bson_iter_t item;
    bson_iter_t errors;
    if (!bson_iter_init_find(&item, &reply, "writeErrors") || !BSON_ITER_HOLDS_ARRAY(&item) ||
        !bson_iter_recurse(&item, &errors) || !bson_iter_next(&errors) || !BSON_ITER_HOLDS_DOCUMENT(&errors)) {
        return false;
    }
    bson_iter_t first;
    bson_iter_recurse(&errors, &first);
    bson_iter_t field = first;
    if (bson_iter_find(&field, "index")) outcome.RefusedIndex = static_cast<long>(bson_iter_as_int64(&field));
    field = first;
    if (bson_iter_find(&field, "code")) outcome.RefusedCode = static_cast<std::int32_t>(bson_iter_as_int64(&field));
    field = first;
    const char* message = bson_iter_find(&field, "errmsg") ? bson_iter_utf8(&field, nullptr) : nullptr;
    outcome.RefusedMessage = std::string("Command \"") + command + "\" failed: " + (message ? message : fallback);
    return true;
}

}  // namespace

TMongoClient::TInsertOutcome TMongoClient::InsertOrdered(const std::string& collection,
                                                         const std::vector<const _bson_t*>& documents) {
    TInsertOutcome outcome;
    if (documents.empty()) return outcome;
    bson_t reply;
    bson_error_t error{};
    bool ok = mongoc_collection_insert_many(handle_->Collection(database_, collection),
                                            const_cast<const bson_t**>(documents.data()), documents.size(),
                                            UncheckedInsert(), &reply, &error);
    outcome.Stored = static_cast<std::size_t>(ReplyCount(reply, "insertedCount"));
    if (!ok && FirstWriteError(reply, outcome, "insert", error.message)) {
        // The ordered insert stopped at the refused document.
    } else if (!ok && IsConnectionLoss(error.domain, error.code)) {
        outcome.LostReason = error.message;
    } else if (!ok) {
        outcome.RefusedIndex = static_cast<long>(outcome.Stored);
        outcome.RefusedMessage = InsertError(error).what();
        outcome.RefusedCode = static_cast<std::int32_t>(error.code);
    }
    bson_destroy(&reply);
    return outcome;
}

TMongoClient::TInsertOutcome TMongoClient::UpsertOrdered(const std::string& collection,
                                                         const std::vector<const _bson_t*>& statements) {
    TInsertOutcome outcome;
    if (statements.empty()) return outcome;
    // The statements go as they are, each copied once into the command.
    bson_t command = BSON_INITIALIZER;
    BSON_APPEND_UTF8(&command, "update", collection.c_str());
    bson_t updates;
    BSON_APPEND_ARRAY_BEGIN(&command, "updates", &updates);
    char digits[16];
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const char* key = nullptr;
        std::size_t length = bson_uint32_to_string(static_cast<std::uint32_t>(i), &key, digits, sizeof digits);
        bson_append_document(&updates, key, static_cast<int>(length), statements[i]);
    }
    bson_append_array_end(&command, &updates);
    BSON_APPEND_BOOL(&command, "ordered", true);
    bson_t reply;
    bson_error_t error{};
    bool ok = mongoc_collection_write_command_with_opts(handle_->Collection(database_, collection), &command,
                                                        nullptr, &reply, &error);
    bson_destroy(&command);
    bson_iter_t item;
    if (bson_iter_init_find(&item, &reply, "upserted") && BSON_ITER_HOLDS_ARRAY(&item)) {
        bson_iter_t upserted;
        bson_iter_recurse(&item, &upserted);
        while (bson_iter_next(&upserted)) ++outcome.Inserted;
    }
    outcome.Modified = static_cast<std::size_t>(ReplyCount(reply, "nModified"));
    outcome.Stored = static_cast<std::size_t>(ReplyCount(reply, "n"));
    if (FirstWriteError(reply, outcome, "update")) {
        outcome.Stored = static_cast<std::size_t>(outcome.RefusedIndex);
    } else if (!ok && IsConnectionLoss(error.domain, error.code)) {
        outcome.LostReason = error.message;
    } else if (!ok) {
        outcome.RefusedIndex = 0;
        outcome.Stored = 0;
        outcome.RefusedMessage = std::string("Command \"update\" failed: ") + error.message;
        outcome.RefusedCode = static_cast<std::int32_t>(error.code);
    }
    bson_destroy(&reply);
    return outcome;
}

namespace {

/// The document as MongoDB stores it: "_id" moved in front of the rest.
TBsonDocument IdFirst(const bson_t* document, const bson_iter_t& id) {
    TBsonDocument ordered;
    bson_t* raw = TBsonAccess::Raw(ordered);
    bson_append_iter(raw, "_id", -1, &id);
    bson_iter_t item;
    bson_iter_init(&item, document);
    while (bson_iter_next(&item)) {
        if (std::string_view(bson_iter_key(&item)) != "_id") bson_append_iter(raw, nullptr, 0, &item);
    }
    return ordered;
}

}  // namespace

bool TMongoClient::HoldsExactly(const std::string& collection, const TBsonDocument& document) {
    return HoldsExactly(collection, TBsonAccess::Raw(document));
}

bool TMongoClient::HoldsExactly(const std::string& collection, const bson_t* document) {
    bson_iter_t id;
    if (!bson_iter_init_find(&id, document, "_id")) return false;
    TBsonDocument filter;
    bson_append_iter(TBsonAccess::Raw(filter), "_id", -1, &id);
    TMongoQuery query(*this, collection, filter, TBsonDocument());
    TBsonDocument stored;
    return query.Next(stored) && stored == IdFirst(document, id);
}

std::int64_t TMongoClient::Count(const std::string& collection) {
    TBsonDocument command;
    command.AppendUtf8("count", collection);
    TBsonDocument answer = RunCommand(command);
    if (!answer.Has("n")) throw EMongoCommandError("Command \"count\" answered without a count", 0);
    return answer.GetInt64("n");
}

std::int64_t TMongoClient::Delete(const std::string& collection, const TBsonDocument& filter, bool one) {
    TBsonDocument statement;
    statement.AppendDocument("q", filter);
    statement.AppendInt32("limit", one ? 1 : 0);
    TBsonDocument statements;
    statements.AppendDocument("0", statement);
    TBsonDocument command;
    command.AppendUtf8("delete", collection);
    command.AppendArray("deletes", statements);
    TBsonDocument answer = RunCommand(command);
    if (answer.Has("writeErrors")) {
        throw EMongoCommandError("Command \"delete\" failed: " + answer.GetArray("writeErrors").ToJson(false), 0);
    }
    return answer.Has("n") ? answer.GetInt64("n") : 0;
}

void TMongoClient::Logout() {
    try {
        TBsonDocument logout;
        logout.AppendInt32("logout", 1);
        RunCommand(logout);
    } catch (const std::exception& error) {
        // Servers from 6.0 on no longer know the command; the connection
        // closes with the client all the same.
        TLog::GetLogger().Debug(std::string("MongoWire: logout: ") + error.what());
    }
}

}  // namespace stilbrook
