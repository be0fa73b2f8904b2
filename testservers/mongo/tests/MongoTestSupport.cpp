/*
 * Lets the tests talk to a server in JSON text instead of BSON structures. A MongoServer starts
 * the process, and Connect builds a URI for its port and returns an owning client. The query and
 * insert helpers parse their JSON through Json, call libmongoc and hand back JSON strings, ids or
 * a CommandResult. Problems inside the helpers are recorded against the running test, while
 * RunCommand leaves a failed command for the caller to judge.
 */
#include "MongoTestSupport.h"

#include <gtest/gtest.h>

namespace stilbrook::mongotest {

BsonPtr Json(const std::string& json) {
    bson_error_t error;
    bson_t* doc =
        bson_new_from_json(reinterpret_cast<const uint8_t*>(json.data()), static_cast<ssize_t>(json.size()), &error);
    EXPECT_NE(doc, nullptr) << json << ": " << error.message;
    // After a parse failure the caller still gets an empty document, so it can use the pointer
    // without a null check.
    return BsonPtr(doc ? doc : bson_new());
}

std::string ToJson(const bson_t* doc) {
    char* json = bson_as_relaxed_extended_json(doc, nullptr);
    std::string out = json ? json : "<invalid>";
    bson_free(json);
    return out;
}

std::string Canonical(const std::string& json) {
    return ToJson(Json(json).get());
}

int32_t CommandResult::Int(const char* field) const {
    bson_iter_t it;
    // Returns -1 when there is no reply or no such field. Doubles and booleans are converted, so
    // an "ok" of 1.0 reads as 1.
    if (!reply || !bson_iter_init_find(&it, reply.get(), field)) return -1;
    return static_cast<int32_t>(bson_iter_as_int64(&it));
}

MongoServer::MongoServer(const std::vector<std::string>& args) {
    // Must come before other libmongoc calls; repeating it for each server has no effect.
    mongoc_init();
    process_ = std::make_unique<testing::TestServerProcess>(
        testing::TestServerProcess::BuiltServer("mongo/mongo-test-server"), args);
}

std::string MongoServer::Uri(const std::string& credentials, const std::string& options) const {
    std::string uri = "mongodb://";
    // Credentials go in as given, so reserved characters must already be percent-encoded.
    // Uri("u:p", "x=1") ends in "/?serverSelectionTimeoutMS=5000&x=1".
    if (!credentials.empty()) uri += credentials + "@";
    uri += "127.0.0.1:" + std::to_string(Port()) + "/?serverSelectionTimeoutMS=5000";
    if (!options.empty()) uri += "&" + options;
    return uri;
}

ClientPtr MongoServer::Connect(const std::string& credentials, const std::string& options) const {
    bson_error_t error;
    mongoc_uri_t* uri = mongoc_uri_new_with_error(Uri(credentials, options).c_str(), &error);
    EXPECT_NE(uri, nullptr) << error.message;
    mongoc_client_t* client = mongoc_client_new_from_uri(uri);
    mongoc_uri_destroy(uri);
    // With version 2, error.code carries the server's own code, which the tests compare.
    mongoc_client_set_error_api(client, MONGOC_ERROR_API_VERSION_2);
    return ClientPtr(client);
}

CommandResult RunCommand(mongoc_client_t* client, const char* db, const std::string& commandJson) {
    CommandResult result;
    auto command = Json(commandJson);
    bson_t reply;
    result.ok = mongoc_client_command_simple(client, db, command.get(), nullptr, &reply, &result.error);
    // libmongoc sets up the reply even on failure, so it can be copied to the heap for BsonPtr and
    // destroyed either way.
    result.reply = BsonPtr(bson_copy(&reply));
    bson_destroy(&reply);
    return result;
}

CollectionPtr GetCollection(mongoc_client_t* client, const char* db, const char* name) {
    return CollectionPtr(mongoc_client_get_collection(client, db, name));
}

std::vector<std::string> FindAll(mongoc_collection_t* collection, const std::string& filterJson,
                                 const std::string& optionsJson) {
    auto filter = Json(filterJson);
    auto options = Json(optionsJson);
    CursorPtr cursor(mongoc_collection_find_with_opts(collection, filter.get(), options.get(), nullptr));
    std::vector<std::string> out;
    const bson_t* doc;
    while (mongoc_cursor_next(cursor.get(), &doc)) out.push_back(ToJson(doc));
    bson_error_t error;
    // mongoc_cursor_next returns false both at the end and on an error; only this check tells them
    // apart.
    EXPECT_FALSE(mongoc_cursor_error(cursor.get(), &error)) << filterJson << ": " << error.message;
    return out;
}

std::vector<int> FindIds(mongoc_collection_t* collection, const std::string& filterJson,
                         const std::string& optionsJson) {
    auto filter = Json(filterJson);
    auto options = Json(optionsJson);
    CursorPtr cursor(mongoc_collection_find_with_opts(collection, filter.get(), options.get(), nullptr));
    std::vector<int> ids;
    const bson_t* doc;
    while (mongoc_cursor_next(cursor.get(), &doc)) {
        bson_iter_t it;
        // A missing "_id" becomes -1, and one that is not an int32 reads as 0.
        ids.push_back(bson_iter_init_find(&it, doc, "_id") ? bson_iter_int32(&it) : -1);
    }
    bson_error_t error;
    EXPECT_FALSE(mongoc_cursor_error(cursor.get(), &error)) << filterJson << ": " << error.message;
    return ids;
}

void InsertJson(mongoc_collection_t* collection, const std::vector<std::string>& docs) {
    // Keeps the documents alive until the insert returns, since pointers only borrows them.
    std::vector<BsonPtr> owned;
    std::vector<const bson_t*> pointers;
    for (const auto& json : docs) {
        owned.push_back(Json(json));
        pointers.push_back(owned.back().get());
    }
    bson_error_t error;
    ASSERT_TRUE(mongoc_collection_insert_many(collection, pointers.data(), pointers.size(), nullptr, nullptr, &error))
        << error.message;
}

}  // namespace stilbrook::mongotest
