#pragma once

#include "TestServerProcess.h"

#include <mongoc/mongoc.h>

#include <memory>
#include <string>
#include <vector>

namespace stilbrook::mongotest {

struct BsonDeleter {
    void operator()(bson_t* b) const { bson_destroy(b); }
};
struct ClientDeleter {
    void operator()(mongoc_client_t* c) const { mongoc_client_destroy(c); }
};
struct CollectionDeleter {
    void operator()(mongoc_collection_t* c) const { mongoc_collection_destroy(c); }
};
struct CursorDeleter {
    void operator()(mongoc_cursor_t* c) const { mongoc_cursor_destroy(c); }
};
using BsonPtr = std::unique_ptr<bson_t, BsonDeleter>;
using ClientPtr = std::unique_ptr<mongoc_client_t, ClientDeleter>;
using CollectionPtr = std::unique_ptr<mongoc_collection_t, CollectionDeleter>;
using CursorPtr = std::unique_ptr<mongoc_cursor_t, CursorDeleter>;

/// Parses relaxed or canonical extended JSON; fails the test on bad JSON.
BsonPtr Json(const std::string& json);
/// Relaxed extended JSON of a document, for readable comparisons.
std::string ToJson(const bson_t* doc);
/// The same document re-rendered by ToJson, so expectations ignore spacing.
std::string Canonical(const std::string& json);

/// The result of one command run through libmongoc.
struct CommandResult {
    bool ok = false;
    BsonPtr reply;
    bson_error_t error{};
    int32_t Int(const char* field) const;
};

/// A running mongo-test-server and clients connected to it.
class MongoServer {
public:
    explicit MongoServer(const std::vector<std::string>& args = {});

    int Port() const { return process_->Port(); }
    pid_t Pid() const { return process_->Pid(); }
    int Stop() { return process_->Stop(); }
    std::string Uri(const std::string& credentials = "", const std::string& options = "") const;
    ClientPtr Connect(const std::string& credentials = "", const std::string& options = "") const;

private:
    std::unique_ptr<testing::TestServerProcess> process_;
};

CommandResult RunCommand(mongoc_client_t* client, const char* db, const std::string& commandJson);
CollectionPtr GetCollection(mongoc_client_t* client, const char* db, const char* name);
/// All documents find returns, as relaxed JSON.
std::vector<std::string> FindAll(mongoc_collection_t* collection, const std::string& filterJson,
                                 const std::string& optionsJson = "{}");
/// The int32 "_id"s of the documents find returns, in order.
std::vector<int> FindIds(mongoc_collection_t* collection, const std::string& filterJson,
                         const std::string& optionsJson = "{}");
void InsertJson(mongoc_collection_t* collection, const std::vector<std::string>& docs);

}  // namespace stilbrook::mongotest
