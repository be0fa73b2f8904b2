#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mongo/BsonDocument.h"

struct _bson_error_t;  // libbson's error; reached only inside src/mongo
struct _bson_t;        // a libbson document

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
    /// The server as `TMongoEndpoint::Describe` names it (never a password).
    const std::string& Server() const { return server_; }
    /// The server itself however its host was spelled: "replica set <name>"
    /// for a member of one, else its canonical address (see
    /// CanonicalHostAddress); asked of the server once, then kept.
    std::string ServerIdentity();

    /// Runs a command on the client's database. When the answer's "ok" is
    /// not 1 it raises "Command "<first key>" failed: <errmsg>" (or
    /// "Unspecified error with "<first key>"" without one); other failures
    /// raise "Command failed: <reason>". A command that only reads (a list,
    /// a count, a ping) is sent once more when the first try found the
    /// connection lost (a restarted server): libmongoc connects again for
    /// it. When that fails too it raises "The connection to MongoDB at
    /// <server> was lost: <reason>".
    TBsonDocument RunCommand(const TBsonDocument& command);
    TBsonDocument RunAdminCommand(const TBsonDocument& command);
    /// { ping: 1 } to "admin"; never raises.
    bool Ping();
    /// Inserts one document into a collection of the client's database;
    /// any failure raises EMongoCommandError "Command "insert" failed: ...".
    void Insert(const std::string& collection, const TBsonDocument& document);
    /// Inserts one document. A document the server or the driver refuses
    /// raises EMongoCommandError as `Insert` does; a server out of reach
    /// (see IsConnectionLoss) answers false with libmongoc's reason, and the
    /// document may or may not have been stored.
    /// Without `driverChecks` the caller has checked the document and the
    /// driver's own check of it is skipped.
    bool TryInsert(const std::string& collection, const TBsonDocument& document,
                   std::string& lostReason, bool driverChecks = true);

    /// What one ordered insert of many documents came to.
    struct TInsertOutcome {
        /// Documents stored, from the front.
        std::size_t Stored = 0;
        /// The first document refused (-1: none), with "Command "insert"
        /// failed: <reason>" and the server's code.
        long RefusedIndex = -1;
        std::string RefusedMessage;
        std::int32_t RefusedCode = 0;
        /// Set when the server went out of reach: how many of the documents
        /// it stored is not known.
        std::string LostReason;
        /// Of the documents stored by an upsert: those it inserted, and those
        /// it changed (the rest matched a document equal to them).
        std::size_t Inserted = 0;
        std::size_t Modified = 0;
    };
    /// One ordered insert of documents the caller has checked. The server
    /// stops at the first document it refuses. A failure of the insert as a
    /// whole, other than a lost server, counts as a refusal of the first.
    TInsertOutcome InsertOrdered(const std::string& collection, const std::vector<const _bson_t*>& documents);
    /// One ordered "update" of replacements with upsert: each statement is
    /// {q: filter, u: document, upsert: true}, the document replacing the
    /// one the filter finds, or inserted when there is none. The caller
    /// keeps the statements under 16 MB together. Answers as `InsertOrdered`
    /// does, with "Command "update" failed: <reason>" for a refusal.
    TInsertOutcome UpsertOrdered(const std::string& collection, const std::vector<const _bson_t*>& statements);
    /// Whether the collection holds `document` byte for byte as MongoDB
    /// stores it ("_id" first), looked up by its "_id"; raises when the
    /// lookup fails.
    bool HoldsExactly(const std::string& collection, const TBsonDocument& document);
    bool HoldsExactly(const std::string& collection, const _bson_t* document);
    /// The documents of a collection by the server's "count" command; raises
    /// as `RunCommand` does.
    std::int64_t Count(const std::string& collection);
    /// Deletes the documents of `collection` that `filter` matches (only the
    /// first with `one`); answers how many. Raises as `RunCommand` does, and
    /// for a write error the server reports.
    std::int64_t Delete(const std::string& collection, const TBsonDocument& filter, bool one);
    void Logout();
    /// How many times a read found the connection lost and was sent again
    /// on a new one: a window compares it before and after to say so.
    std::uint64_t Reconnects() const { return reconnects_; }
    /// What a window's status line says after such a read.
    std::string ReconnectNotice() const {
        return "The connection to MongoDB at " + server_ + " was lost; it was opened again.";
    }

private:
    friend class TMongoQuery;
    struct Handle;
    TBsonDocument Run(const std::string& database, const TBsonDocument& command);
    TBsonDocument RunOnce(const std::string& database, const TBsonDocument& command, bool& linkLost);
    bool InsertOnce(const std::string& collection, const TBsonDocument& document, bool check,
                    _bson_error_t& error);

    // Shared with the cursors of its queries, which may outlive it.
    std::shared_ptr<Handle> handle_;
    std::string database_;
    std::string server_;
    /// The endpoint's host and port; an empty host for a connection string.
    std::string host_;
    int port_ = 0;
    std::uint64_t reconnects_ = 0;
    std::string identity_;
};

}  // namespace stilbrook
