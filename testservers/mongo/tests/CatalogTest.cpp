// Databases, collections, counting and aggregation through libmongoc.
#include "MongoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace stilbrook::mongotest {
namespace {

// Each test gets its own server, so it starts with no databases and can compare complete lists of
// names.
class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<MongoServer>();
        client_ = server_->Connect();
    }
    // Returns the names sorted, so callers need not depend on the server's order. On failure it
    // records a test failure and returns an empty list.
    std::vector<std::string> CollectionNames(const char* db, const std::string& optionsJson = "{}") {
        mongoc_database_t* database = mongoc_client_get_database(client_.get(), db);
        auto options = Json(optionsJson);
        bson_error_t error;
        char** names = mongoc_database_get_collection_names_with_opts(database, options.get(), &error);
        // The array of names does not depend on the database handle, so the handle can be released
        // before the names are read.
        mongoc_database_destroy(database);
        EXPECT_NE(names, nullptr) << error.message;
        std::vector<std::string> out;
        // The array ends with a null pointer. The check of n itself covers the error case, because
        // EXPECT_NE does not stop the function.
        for (char** n = names; n && *n; ++n) out.emplace_back(*n);
        bson_strfreev(names);
        std::sort(out.begin(), out.end());
        return out;
    }
    // Unlike CollectionNames this does not sort, so the expected lists in the tests rely on the
    // server returning databases in name order.
    std::vector<std::string> DatabaseNames() {
        bson_error_t error;
        char** names = mongoc_client_get_database_names_with_opts(client_.get(), nullptr, &error);
        EXPECT_NE(names, nullptr) << error.message;
        std::vector<std::string> out;
        for (char** n = names; n && *n; ++n) out.emplace_back(*n);
        bson_strfreev(names);
        return out;
    }
    std::unique_ptr<MongoServer> server_;
    ClientPtr client_;
};

TEST_F(CatalogTest, CreateDropAndListCollections) {
    EXPECT_TRUE(RunCommand(client_.get(), "shop", R"({"create": "orders"})").ok);
    // Creating a collection explicitly a second time is an error, whereas the inserts below create
    // theirs without being asked.
    auto again = RunCommand(client_.get(), "shop", R"({"create": "orders"})");
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.error.code, 48u);
    InsertJson(GetCollection(client_.get(), "shop", "customers").get(), {R"({"_id": 1})"});
    InsertJson(GetCollection(client_.get(), "other", "things").get(), {R"({"_id": 1})"});

    EXPECT_EQ(CollectionNames("shop"), (std::vector<std::string>{"customers", "orders"}));
    EXPECT_EQ(CollectionNames("shop", R"({"filter": {"name": "orders"}})"), std::vector<std::string>{"orders"});
    EXPECT_EQ(CollectionNames("shop", R"({"filter": {"name": {"$in": ["customers", "nope"]}}})"),
              std::vector<std::string>{"customers"});
    // The whole list is compared, so the server must not add system databases to it.
    EXPECT_EQ(DatabaseNames(), (std::vector<std::string>{"other", "shop"}));

    auto nameOnly =
        RunCommand(client_.get(), "shop", R"({"listCollections": 1, "nameOnly": true, "filter": {"name": "orders"}})");
    ASSERT_TRUE(nameOnly.ok);
    bson_iter_t it;
    ASSERT_TRUE(bson_iter_init(&it, nameOnly.reply.get()) &&
                bson_iter_find_descendant(&it, "cursor.firstBatch.0", &it));
    const bson_value_t* v = bson_iter_value(&it);
    bson_t first;
    // Only wraps the bytes inside nameOnly.reply without copying, so the reply must live as long
    // as first is used, and first needs no destroy.
    bson_init_static(&first, v->value.v_doc.data, v->value.v_doc.data_len);
    // An exact comparison: with nameOnly the entry must not carry options, info or index details.
    EXPECT_EQ(ToJson(&first), Canonical(R"({"name": "orders", "type": "collection"})"));

    EXPECT_TRUE(RunCommand(client_.get(), "shop", R"({"drop": "orders"})").ok);
    auto missing = RunCommand(client_.get(), "shop", R"({"drop": "orders"})");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error.code, 26u);
    EXPECT_STREQ(missing.error.message, "ns not found");
    EXPECT_EQ(CollectionNames("shop"), std::vector<std::string>{"customers"});

    EXPECT_TRUE(RunCommand(client_.get(), "shop", R"({"dropDatabase": 1})").ok);
    EXPECT_EQ(DatabaseNames(), std::vector<std::string>{"other"});
    // Listing the collections of a dropped database gives an empty list, not an error;
    // CollectionNames would flag a failed call.
    EXPECT_TRUE(CollectionNames("shop").empty());
}

TEST_F(CatalogTest, CountDistinctAndAggregate) {
    auto coll = GetCollection(client_.get(), "stats", "items");
    // The gaps matter: document 4 has no v, and documents 2 and 4 have no tags, so the queries
    // below also cover missing fields.
    InsertJson(coll.get(), {R"({"_id": 1, "k": "a", "v": 1, "tags": ["x", "y"]})", R"({"_id": 2, "k": "b", "v": 2.5})",
                            R"({"_id": 3, "k": "a", "v": 3, "tags": ["y"]})", R"({"_id": 4, "k": "c"})"});
    bson_error_t error;
    auto all = Json("{}");
    auto onlyA = Json(R"({"k": "a"})");
    // libmongoc implements this call as an aggregate, while the estimated count further down sends
    // a count command, so the two cover different commands on the server.
    EXPECT_EQ(mongoc_collection_count_documents(coll.get(), all.get(), nullptr, nullptr, nullptr, &error), 4)
        << error.message;
    EXPECT_EQ(mongoc_collection_count_documents(coll.get(), onlyA.get(), nullptr, nullptr, nullptr, &error), 2);
    auto limited = Json(R"({"skip": 1, "limit": 2})");
    // Skipping 1 of the 4 documents leaves 3, and the limit cuts that to 2.
    EXPECT_EQ(mongoc_collection_count_documents(coll.get(), all.get(), limited.get(), nullptr, nullptr, &error), 2);
    EXPECT_EQ(mongoc_collection_estimated_document_count(coll.get(), nullptr, nullptr, nullptr, &error), 4)
        << error.message;
    auto counted = RunCommand(client_.get(), "stats", R"({"count": "items", "query": {"v": {"$gte": 2}}})");
    // Matches 2.5 and 3; document 4 has no v and must not count.
    EXPECT_EQ(counted.Int("n"), 2);
    auto collStats = RunCommand(client_.get(), "stats", R"({"collStats": "items"})");
    EXPECT_EQ(collStats.Int("count"), 4);
    // The one index is the one on _id, which exists without being created.
    EXPECT_EQ(collStats.Int("nindexes"), 1);
    auto dbStats = RunCommand(client_.get(), "stats", R"({"dbStats": 1})");
    EXPECT_EQ(dbStats.Int("objects"), 4);
    EXPECT_EQ(dbStats.Int("collections"), 1);
    // The two sizes must agree because items is the only collection in this database.
    EXPECT_EQ(dbStats.Int("dataSize"), collStats.Int("size"));

    // path says where the reply holds its result array, and expected wraps that array in a field
    // v. In the $group row, key a sums 1 + 3 to 4, b gives 2.5, and c is cut off by the limit of
    // 2. A $count that receives no documents yields no document at all, not a zero.
    struct Case {
        const char* command;
        const char* path;
        const char* expected;
    } cases[] = {
        {R"({"distinct": "items", "key": "k"})", "values", R"({"v": ["a", "b", "c"]})"},
        {R"({"distinct": "items", "key": "tags", "query": {"_id": {"$lt": 4}}})", "values", R"({"v": ["x", "y"]})"},
        {R"({"aggregate": "items", "pipeline": [{"$match": {"k": "a"}}, {"$count": "n"}], "cursor": {}})",
         "cursor.firstBatch", R"({"v": [{"n": 2}]})"},
        {R"({"aggregate": "items", "pipeline": [
                {"$group": {"_id": "$k", "count": {"$sum": 1}, "total": {"$sum": "$v"}}},
                {"$sort": {"_id": 1}}, {"$limit": 2}], "cursor": {}})",
         "cursor.firstBatch",
         R"({"v": [{"_id": "a", "count": 2, "total": 4}, {"_id": "b", "count": 1, "total": 2.5}]})"},
        {R"({"aggregate": "items", "pipeline": [{"$match": {"k": "zzz"}}, {"$count": "n"}], "cursor": {}})",
         "cursor.firstBatch", R"({"v": []})"},
    };
    for (const auto& c : cases) {
        auto result = RunCommand(client_.get(), "stats", c.command);
        ASSERT_TRUE(result.ok) << c.command << ": " << result.error.message;
        bson_iter_t it;
        ASSERT_TRUE(bson_iter_init(&it, result.reply.get()) && bson_iter_find_descendant(&it, c.path, &it))
            << c.command;
        BsonPtr wrapped(bson_new());
        // An array cannot stand alone as JSON text here, so it is copied into a document under v,
        // with 1 as the length of that key.
        bson_append_iter(wrapped.get(), "v", 1, &it);
        EXPECT_EQ(ToJson(wrapped.get()), Canonical(c.expected)) << c.command;
    }
}

TEST_F(CatalogTest, RenameMovesACollectionWithItsIndexes) {
    auto source = GetCollection(client_.get(), "shop", "staging");
    InsertJson(source.get(), {R"({"_id": 1, "k": "a"})", R"({"_id": 2, "k": "b"})"});
    ASSERT_TRUE(
        RunCommand(client_.get(), "shop",
                   R"({"createIndexes": "staging", "indexes": [{"key": {"k": 1}, "name": "k_1", "unique": true}]})")
            .ok);
    // This document marks the old content of the target, which must be gone after the forced
    // rename.
    InsertJson(GetCollection(client_.get(), "shop", "live").get(), {R"({"_id": 99})"});

    bson_error_t error;
    // The fourth argument is false, so an existing target must not be dropped. The code is the one
    // create gives for a name that is taken.
    EXPECT_FALSE(mongoc_collection_rename(source.get(), "shop", "live", false, &error));
    EXPECT_EQ(error.code, 48u);
    ASSERT_TRUE(mongoc_collection_rename(source.get(), "shop", "live", true, &error)) << error.message;
    EXPECT_EQ(CollectionNames("shop"), std::vector<std::string>{"live"});
    auto live = GetCollection(client_.get(), "shop", "live");
    // 99 is missing, which shows that the target was replaced and not merged.
    EXPECT_EQ(FindIds(live.get(), "{}"), (std::vector<int>{1, 2}));
    // The _id is free and k repeats document 1, so only the unique index that moved along can
    // refuse this insert.
    auto duplicate = Json(R"({"_id": 3, "k": "a"})");
    EXPECT_FALSE(mongoc_collection_insert_one(live.get(), duplicate.get(), nullptr, nullptr, &error));
    EXPECT_EQ(error.code, 11000u);
    // The error must name the collection as it is called now, so an index that still remembered
    // shop.staging would fail here.
    EXPECT_NE(std::string(error.message).find("shop.live"), std::string::npos) << error.message;

    // This command goes to the admin database and gives both names in full, with their database.
    auto missing = RunCommand(client_.get(), "admin", R"({"renameCollection": "shop.nothing", "to": "shop.other"})");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error.code, 26u);
}

}  // namespace
}  // namespace stilbrook::mongotest
