// find through libmongoc: filters, sorting, paging, projection and cursors.
#include "MongoTestSupport.h"

#include <gtest/gtest.h>

namespace stilbrook::mongotest {
namespace {

// Loads six documents once for the suite, then reads them back through find and compares ids or
// rendered JSON with tables of expectations. The suite owns the server, while SetUp gives each
// test a new client and collection handle. The tests leave these six documents unchanged, so
// contents and insertion order hold for all of them; the paging test fills a collection of its
// own. The documents mix number types, a string, null, missing fields and arrays in order to
// exercise type rules.
const std::vector<std::string> kSample = {
    R"({"_id": 1, "a": 1, "b": "x", "tags": ["red", "blue"], "sub": {"n": 5}})",
    R"({"_id": 2, "a": 2.5, "b": "y", "tags": ["green"], "sub": {"n": 7}})",
    R"({"_id": 3, "a": {"$numberLong": "3"}, "b": "x"})",
    R"({"_id": 4, "a": "text", "sub": {"n": null}})",
    R"({"_id": 5, "a": null})",
    R"({"_id": 6, "arr": [{"k": 1}, {"k": 2}]})",
};

class QueryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new MongoServer();
        auto client = server_->Connect();
        // The temporary collection handle lives until the end of the whole statement, so the raw
        // pointer stays valid during the insert.
        InsertJson(GetCollection(client.get(), "query", "sample").get(), kSample);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        client_ = server_->Connect();
        sample_ = GetCollection(client_.get(), "query", "sample");
    }
    static MongoServer* server_;
    // Declared before sample_ because members are destroyed in reverse order, and a collection
    // handle must go before the client it came from.
    ClientPtr client_;
    CollectionPtr sample_;
};
MongoServer* QueryTest::server_ = nullptr;

TEST_F(QueryTest, FilterOperatorsSelectTheRightDocuments) {
    // In the $not row, 4, 5 and 6 match because a string, a null and a missing field do not
    // satisfy $gt, and 1 matches because it is not above 1. "arr.k" looks in each array element,
    // whereas "arr.1.k" looks only at index 1. "sub.n" exists in document 4 although its value is
    // null.
    struct Case {
        const char* filter;
        std::vector<int> ids;
    } cases[] = {
        {R"({})", {1, 2, 3, 4, 5, 6}},
        {R"({"b": "x"})", {1, 3}},
        {R"({"a": {"$gt": 1}})", {2, 3}},  // numbers only: "text" is another type
        {R"({"a": {"$gte": 1, "$lt": 3}})", {1, 2}},
        {R"({"a": {"$lte": 2.5}})", {1, 2}},
        {R"({"a": {"$eq": 3}})", {3}},  // int32 3 equals NumberLong 3
        {R"({"a": 3.0})", {3}},
        {R"({"a": {"$ne": 1}})", {2, 3, 4, 5, 6}},
        {R"({"a": {"$in": [1, "text"]}})", {1, 4}},
        {R"({"a": {"$nin": [1, "text"]}})", {2, 3, 5, 6}},
        {R"({"a": null})", {5, 6}},  // a missing field equals null
        {R"({"a": {"$exists": false}})", {6}},
        {R"({"sub.n": {"$exists": true}})", {1, 2, 4}},
        {R"({"sub.n": {"$gt": 5}})", {2}},
        {R"({"tags": "red"})", {1}},
        {R"({"tags": {"$in": ["green", "blue"]}})", {1, 2}},
        {R"({"arr.k": 2})", {6}},
        {R"({"arr.1.k": 2})", {6}},
        {R"({"$or": [{"b": "y"}, {"a": "text"}]})", {2, 4}},
        {R"({"$and": [{"b": "x"}, {"a": {"$gt": 1}}]})", {3}},
        {R"({"a": {"$not": {"$gt": 1}}})", {1, 4, 5, 6}},
        {R"({"b": {"$exists": true}, "a": {"$lt": 2}})", {1}},
        {R"({"_id": 4})", {4}},
        {R"({"_id": {"$in": [2, 6, 9]}})", {2, 6}},
        {R"({"sub": {"n": 5}})", {1}},
        {R"({"b": {"$regex": "^X", "$options": "i"}})", {1, 3}},
        {R"({"b": {"$regularExpression": {"pattern": "^[xy]$", "options": ""}}})", {1, 2, 3}},
        {R"({"b": {"$not": {"$regularExpression": {"pattern": "x", "options": ""}}}})", {2, 4, 5, 6}},
        {R"({"tags": {"$all": ["blue", "red"]}})", {1}},
        {R"({"tags": {"$size": 1}})", {2}},
        {R"({"a": {"$type": "string"}})", {4}},
        {R"({"a": {"$type": "number"}})", {1, 2, 3}},
        {R"({"arr": {"$elemMatch": {"k": {"$gt": 1}}}})", {6}},
        {R"({"tags": {"$elemMatch": {"$eq": "green"}}})", {2}},
    };
    // The id lists are compared in order and no sort is given, so these cases also rely on
    // documents coming back in insertion order.
    for (const auto& c : cases) EXPECT_EQ(FindIds(sample_.get(), c.filter), c.ids) << c.filter;
}

TEST_F(QueryTest, SortSkipAndLimitFollowMongoTypeOrder) {
    // Sorting by b, then _id descending, puts 6, 5, 4 first because they have no b, then 3, 1 with
    // "x", then 2 with "y". Null and missing compare equal, so 5 stays ahead of 6 in both
    // directions of the sort on a. Skip applies before limit: 6, 5, 4, 3 with skip 2 and limit 2
    // leaves 4, 3.
    struct Case {
        const char* options;
        std::vector<int> ids;
    } cases[] = {
        // null and missing first, then numbers across types, then strings.
        {R"({"sort": {"a": 1}})", {5, 6, 1, 2, 3, 4}},
        {R"({"sort": {"a": -1}})", {4, 3, 2, 1, 5, 6}},
        {R"({"sort": {"b": 1, "_id": -1}})", {6, 5, 4, 3, 1, 2}},
        {R"({"sort": {"_id": -1}, "skip": 2, "limit": 2})", {4, 3}},
        {R"({"skip": 4})", {5, 6}},
        {R"({"limit": 1})", {1}},
        {R"({"sort": {"sub.n": -1}, "limit": 2})", {2, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(FindIds(sample_.get(), "{}", c.options), c.ids) << c.options;
}

TEST_F(QueryTest, ProjectionShapesTheReturnedDocuments) {
    // "_id" stays in the result unless it is set to 0. Excluding "sub.n" removes the field but
    // keeps its parent, which leaves an empty sub.
    struct Case {
        const char* projection;
        const char* expected;
    } cases[] = {
        {R"({"b": 1})", R"({"_id": 1, "b": "x"})"},
        {R"({"_id": 0, "sub.n": 1})", R"({"sub": {"n": 5}})"},
        {R"({"tags": 0, "sub": 0, "a": 0})", R"({"_id": 1, "b": "x"})"},
        {R"({"sub.n": 0, "tags": 0})", R"({"_id": 1, "a": 1, "b": "x", "sub": {}})"},
    };
    for (const auto& c : cases) {
        std::string options = std::string(R"({"projection": )") + c.projection + "}";
        auto docs = FindAll(sample_.get(), R"({"_id": 1})", options);
        ASSERT_EQ(docs.size(), 1u) << c.projection;
        // Both sides are rendered by ToJson and compared as text, so the order of the fields
        // counts too.
        EXPECT_EQ(docs[0], Canonical(c.expected)) << c.projection;
    }
}

TEST_F(QueryTest, UnknownOperatorIsABadValueError) {
    auto filter = Json(R"({"a": {"$frob": 1}})");
    CursorPtr cursor(mongoc_collection_find_with_opts(sample_.get(), filter.get(), nullptr, nullptr));
    const bson_t* doc;
    // The find command is sent on the first mongoc_cursor_next, not when the cursor is made, so
    // the refusal shows up here and is then read with mongoc_cursor_error.
    EXPECT_FALSE(mongoc_cursor_next(cursor.get(), &doc));
    bson_error_t error;
    ASSERT_TRUE(mongoc_cursor_error(cursor.get(), &error));
    EXPECT_EQ(error.code, 2u);
    EXPECT_NE(std::string(error.message).find("$frob"), std::string::npos);
}

TEST_F(QueryTest, ThousandsOfDocumentsComeBackThroughGetMore) {
    auto big = GetCollection(client_.get(), "query", "big");
    constexpr int kCount = 5000;
    bson_error_t error;
    mongoc_bulk_operation_t* bulk = mongoc_collection_create_bulk_operation_with_opts(big.get(), nullptr);
    for (int i = 0; i < kCount; ++i) {
        BsonPtr doc(BCON_NEW("_id", BCON_INT32(i), "payload", BCON_UTF8("some text to make it longer")));
        // The bulk operation copies the document, which is freed at the end of each pass.
        mongoc_bulk_operation_insert(bulk, doc.get());
    }
    bson_t reply;
    // The result is kept and the reply and bulk are freed before the assertion, because a failed
    // ASSERT_TRUE returns from the test at once.
    bool inserted = mongoc_bulk_operation_execute(bulk, &reply, &error);
    bson_destroy(&reply);
    mongoc_bulk_operation_destroy(bulk);
    ASSERT_TRUE(inserted) << error.message;

    // A batchSize of 7 spreads the 5000 documents over 715 batches, 714 full ones and a last one
    // of 2, so a document lost or repeated between batches shows up in the ids.
    for (const char* options : {R"({})", R"({"batchSize": 7})", R"({"sort": {"_id": -1}, "batchSize": 1000})"}) {
        auto ids = FindIds(big.get(), "{}", options);
        ASSERT_EQ(ids.size(), static_cast<size_t>(kCount)) << options;
        bool descending = std::string(options).find("sort") != std::string::npos;
        // With the descending sort, position 0 must hold 4999 and position 4999 must hold 0.
        for (int i = 0; i < kCount; ++i) ASSERT_EQ(ids[i], descending ? kCount - 1 - i : i) << options;
    }
    // Ids 4990 to 4999 arrive in batches of 3, 3, 3 and 1.
    EXPECT_EQ(FindIds(big.get(), R"({"_id": {"$gte": 4990}})", R"({"batchSize": 3})").size(), 10u);
}

TEST_F(QueryTest, SingleBatchAndKillCursorsCloseTheCursor) {
    auto single = RunCommand(client_.get(), "query", R"({"find": "sample", "batchSize": 2, "singleBatch": true})");
    ASSERT_TRUE(single.ok);
    bson_iter_t it;
    ASSERT_TRUE(bson_iter_init(&it, single.reply.get()) && bson_iter_find_descendant(&it, "cursor.id", &it));
    // A cursor id of 0 means nothing is left open, although only 2 of the 6 documents were asked
    // for.
    EXPECT_EQ(bson_iter_as_int64(&it), 0);

    auto open = RunCommand(client_.get(), "query", R"({"find": "sample", "batchSize": 2})");
    ASSERT_TRUE(open.ok);
    ASSERT_TRUE(bson_iter_init(&it, open.reply.get()) && bson_iter_find_descendant(&it, "cursor.id", &it));
    int64_t id = bson_iter_as_int64(&it);
    ASSERT_NE(id, 0);
    // $numberLong keeps the id an int64 in BSON; a plain small number would be parsed as int32.
    std::string idJson = R"({"$numberLong": ")" + std::to_string(id) + R"("})";
    auto killed = RunCommand(client_.get(), "query", R"({"killCursors": "sample", "cursors": [)" + idJson + "]}");
    ASSERT_TRUE(killed.ok);
    ASSERT_TRUE(bson_iter_init(&it, killed.reply.get()) && bson_iter_find_descendant(&it, "cursorsKilled.0", &it));
    EXPECT_EQ(bson_iter_as_int64(&it), id);
    // The reply above only claims that the cursor was killed. A getMore that fails on the same id
    // proves it is gone.
    auto more = RunCommand(client_.get(), "query", R"({"getMore": )" + idJson + R"(, "collection": "sample"})");
    EXPECT_FALSE(more.ok);
    EXPECT_EQ(more.error.code, 43u);
}

}  // namespace
}  // namespace stilbrook::mongotest
