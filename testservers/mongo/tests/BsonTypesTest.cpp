// Every BSON type survives a round trip byte for byte, and sorts in MongoDB's
// type order; a snapshot keeps it all across a restart.
#include "MongoTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace stilbrook::mongotest {
namespace {

// Builds one document for both the round-trip and the restart test. It carries its own _id because
// a generated one would change the bytes, and the value must stay 1, as StoredBytes looks it up by
// that.
BsonPtr EveryType() {
    BsonPtr doc(bson_new());
    bson_t* d = doc.get();
    BSON_APPEND_INT32(d, "_id", 1);
    BSON_APPEND_DOUBLE(d, "double", 3.25);
    // -0.0 compares equal to 0.0, so only a comparison of bytes notices a lost sign.
    BSON_APPEND_DOUBLE(d, "negativeZero", -0.0);
    // NaN is unequal even to itself, another value that only a byte comparison can check.
    BSON_APPEND_DOUBLE(d, "nan", std::nan(""));
    // The literal is split before the e because a hex escape takes every hex digit that follows
    // it: \x9fe would be read as one escape.
    BSON_APPEND_UTF8(d, "string",
                     "gr\xc3\xbc\xc3\x9f"
                     "e \xe2\x82\xac");
    // Used for the subdocument and then for the array. Each begin call must be closed by its end
    // call before anything else is appended to d.
    bson_t sub;
    BSON_APPEND_DOCUMENT_BEGIN(d, "document", &sub);
    BSON_APPEND_INT32(&sub, "z", 1);
    BSON_APPEND_INT32(&sub, "a", 2);  // key order must survive
    bson_append_document_end(d, &sub);
    BSON_APPEND_ARRAY_BEGIN(d, "array", &sub);
    // BSON arrays are documents with the keys "0", "1" and so on, and this API leaves writing them
    // to the caller.
    BSON_APPEND_INT32(&sub, "0", 1);
    BSON_APPEND_UTF8(&sub, "1", "two");
    bson_append_array_end(d, &sub);
    // Holds a zero byte and 255, so code that treats the data as a C string or as signed
    // characters would show up.
    const uint8_t bytes[] = {0, 1, 2, 255};
    BSON_APPEND_BINARY(d, "binary", BSON_SUBTYPE_BINARY, bytes, sizeof bytes);
    const uint8_t uuid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    BSON_APPEND_BINARY(d, "uuid", BSON_SUBTYPE_UUID, uuid, sizeof uuid);
    BSON_APPEND_UNDEFINED(d, "undefined");
    bson_oid_t oid;
    bson_oid_init_from_string(&oid, "0123456789abcdef01234567");
    BSON_APPEND_OID(d, "oid", &oid);
    BSON_APPEND_BOOL(d, "bool", true);
    // Dates are signed milliseconds since 1970, so a date before that is negative and must not be
    // read as unsigned.
    BSON_APPEND_DATE_TIME(d, "date", -62135596800000LL);  // 0001-01-01
    BSON_APPEND_NULL(d, "null");
    BSON_APPEND_REGEX(d, "regex", "^a.*b$", "im");
    BSON_APPEND_DBPOINTER(d, "dbpointer", "db.coll", &oid);
    BSON_APPEND_CODE(d, "code", "function() { return 1; }");
    BSON_APPEND_SYMBOL(d, "symbol", "sym");
    bson_t scope;
    bson_init(&scope);
    BSON_APPEND_INT32(&scope, "x", 5);
    BSON_APPEND_CODE_WITH_SCOPE(d, "codeWithScope", "function() { return x; }", &scope);
    // Appending copied the scope into d, so the local document can be released here.
    bson_destroy(&scope);
    // The smallest int32. It is written as a subtraction because 2147483648 does not fit in an
    // int, so negating it would give a wider type.
    BSON_APPEND_INT32(d, "int32", -2147483647 - 1);
    // The seconds exceed 2147483647 and would turn negative if a signed 32-bit value were used on
    // the way.
    BSON_APPEND_TIMESTAMP(d, "timestamp", 4000000000u, 7);
    // The largest int64, which would be rounded if it ever passed through a double.
    BSON_APPEND_INT64(d, "int64", 9223372036854775807LL);
    bson_decimal128_t decimal;
    // 32 significant digits, far more than a double can hold, so a conversion on the way would
    // lose some.
    bson_decimal128_from_string("-1234.5678901234567890123456789012E-20", &decimal);
    BSON_APPEND_DECIMAL128(d, "decimal128", &decimal);
    BSON_APPEND_MINKEY(d, "minKey");
    BSON_APPEND_MAXKEY(d, "maxKey");
    return doc;
}

/// The stored document with _id 1, as raw bytes.
std::string StoredBytes(mongoc_collection_t* collection) {
    auto filter = Json(R"({"_id": 1})");
    CursorPtr cursor(mongoc_collection_find_with_opts(collection, filter.get(), nullptr, nullptr));
    const bson_t* doc;
    // An empty string stands for no match or a failed query. No BSON document has zero bytes, so
    // the caller's comparison then fails.
    if (!mongoc_cursor_next(cursor.get(), &doc)) return {};
    // The document belongs to the cursor, which is destroyed on return, so its bytes are copied
    // out.
    return std::string(reinterpret_cast<const char*>(bson_get_data(doc)), doc->len);
}

std::string Bytes(const bson_t* doc) {
    return std::string(reinterpret_cast<const char*>(bson_get_data(doc)), doc->len);
}

// ASSERT_TRUE in a helper leaves only the helper: the test is marked as failed but carries on
// after the call.
void InsertOne(mongoc_collection_t* collection, const bson_t* doc) {
    bson_error_t error;
    ASSERT_TRUE(mongoc_collection_insert_one(collection, doc, nullptr, nullptr, &error)) << error.message;
}

TEST(BsonTypesTest, EveryTypeRoundTripsByteForByte) {
    MongoServer server;
    auto client = server.Connect();
    auto coll = GetCollection(client.get(), "types", "all");
    auto doc = EveryType();
    InsertOne(coll.get(), doc.get());
    EXPECT_EQ(StoredBytes(coll.get()), Bytes(doc.get()));
}

TEST(BsonTypesTest, SortFollowsMongoTypeOrder) {
    MongoServer server;
    auto client = server.Connect();
    auto coll = GetCollection(client.get(), "types", "order");
    // Numbers of different types must sort by value among themselves: int32 1, decimal 1.5, int64
    // 2, double 2.5, which are ranks 2 to 5.
    bson_decimal128_t oneAndHalf;
    bson_decimal128_from_string("1.5", &oneAndHalf);
    bson_oid_t oid;
    bson_oid_init_from_string(&oid, "0123456789abcdef01234567");
    const uint8_t bytes[] = {1};
    // Inserted out of order; "rank" is the expected position.
    std::vector<BsonPtr> docs;
    docs.emplace_back(BCON_NEW("rank", BCON_INT32(12), "v", BCON_MAXKEY));
    docs.emplace_back(BCON_NEW("rank", BCON_INT32(7), "v", "{", "a", BCON_INT32(1), "}"));
    docs.emplace_back(BCON_NEW("rank", BCON_INT32(4), "v", BCON_INT64(2)));
    docs.emplace_back(BCON_NEW("rank", BCON_INT32(9), "v", BCON_OID(&oid)));
    docs.emplace_back(BCON_NEW("rank", BCON_INT32(1), "v", BCON_NULL));
    docs.emplace_back(BCON_NEW("rank", BCON_INT32(11), "v", BCON_DATE_TIME(0)));
    docs.emplace_back(BCON_NEW("rank", BCON_INT32(5), "v", BCON_DOUBLE(2.5)));
    docs.emplace_back(BCON_NEW("rank", BCON_INT32(3), "v", BCON_DECIMAL128(&oneAndHalf)));
    docs.emplace_back(BCON_NEW("rank", BCON_INT32(6), "v", BCON_UTF8("a")));
    docs.emplace_back(BCON_NEW("rank", BCON_INT32(10), "v", BCON_BOOL(false)));
    docs.emplace_back(BCON_NEW("rank", BCON_INT32(2), "v", BCON_INT32(1)));
    docs.emplace_back(BCON_NEW("rank", BCON_INT32(0), "v", BCON_MINKEY));
    docs.emplace_back(BCON_NEW("rank", BCON_INT32(8), "v", BCON_BIN(BSON_SUBTYPE_BINARY, bytes, 1)));
    // An array sorts by its smallest element ascending: here 2.25, between 2 and 2.5.
    docs.emplace_back(BCON_NEW("rank", BCON_INT32(13), "v", "[", BCON_DOUBLE(2.25), BCON_UTF8("zz"), "]"));
    for (const auto& d : docs) InsertOne(coll.get(), d.get());

    // The _id values are generated and cannot be predicted, so the projection drops them and
    // leaves just the rank to compare.
    auto sorted = FindAll(coll.get(), "{}", R"({"sort": {"v": 1}, "projection": {"_id": 0, "rank": 1}})");
    std::vector<std::string> expected;
    // 13 stands between 4 and 5 because the array's smallest element, 2.25, falls between the
    // values 2 and 2.5 of those ranks.
    for (int rank : {0, 1, 2, 3, 4, 13, 5, 6, 7, 8, 9, 10, 11, 12}) {
        expected.push_back(Canonical(R"({"rank": )" + std::to_string(rank) + "}"));
    }
    EXPECT_EQ(sorted, expected);
}

class SnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time from using the same file.
        path_ = ::testing::TempDir() + "mongo-snapshot-" + std::to_string(::getpid()) + ".bin";
        // A file left behind by an aborted run would be loaded as data by the first server, so it
        // is removed before the test as well as after it.
        std::remove(path_.c_str());
    }
    void TearDown() override { std::remove(path_.c_str()); }
    std::string path_;
};

TEST_F(SnapshotTest, DataAndUniqueIndexesSurviveARestart) {
    auto doc = EveryType();
    {
        // The inner block ends this server's life before the second one opens the same file.
        MongoServer server({"--data", path_});
        auto client = server.Connect();
        auto coll = GetCollection(client.get(), "keep", "all");
        InsertOne(coll.get(), doc.get());
        auto many = GetCollection(client.get(), "keep", "many");
        std::vector<std::string> docs;
        for (int i = 0; i < 3000; ++i)
            docs.push_back(R"({"_id": )" + std::to_string(i) + R"(, "code": "c)" + std::to_string(i) + "\"}");
        InsertJson(many.get(), docs);
        // The index is created after the inserts, so it has to be built from documents that
        // already exist.
        ASSERT_TRUE(
            RunCommand(
                client.get(), "keep",
                R"({"createIndexes": "many", "indexes": [{"key": {"code": 1}, "name": "code_1", "unique": true}]})")
                .ok);
        client.reset();
        // Stop gives the server's exit status. The snapshot must be complete by now, since the
        // next server starts from it.
        EXPECT_EQ(server.Stop(), 0);
    }
    MongoServer restarted({"--data", path_});
    auto client = restarted.Connect();
    // Compares with the document built in memory, so a change made either when storing or when
    // loading is caught.
    EXPECT_EQ(StoredBytes(GetCollection(client.get(), "keep", "all").get()), Bytes(doc.get()));
    auto many = GetCollection(client.get(), "keep", "many");
    auto ids = FindIds(many.get(), "{}");
    // A fatal check, because the loop below indexes ids up to 2999.
    ASSERT_EQ(ids.size(), 3000u);
    // The query has no sort, so this also requires insertion order to survive the restart.
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(ids[i], i);
    // The _id is new but "c17" already belongs to document 17, so only the restored unique index
    // can refuse this insert.
    auto duplicate = Json(R"({"_id": 5000, "code": "c17"})");
    bson_error_t error;
    EXPECT_FALSE(mongoc_collection_insert_one(many.get(), duplicate.get(), nullptr, nullptr, &error));
    EXPECT_EQ(error.code, 11000u);
}

TEST_F(SnapshotTest, DamagedSnapshotStopsTheServerFromStarting) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the server reads it.
    std::ofstream(path_) << "this is not a snapshot";
    // The constructor must report a server that fails to come up by throwing; starting with empty
    // data instead would fail the test.
    EXPECT_THROW(MongoServer({"--data", path_}), std::runtime_error);
}

}  // namespace
}  // namespace stilbrook::mongotest
