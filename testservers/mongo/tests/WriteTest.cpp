// insert, update, delete and unique indexes through libmongoc.
#include "MongoTestSupport.h"

#include <gtest/gtest.h>

namespace stilbrook::mongotest {
namespace {

// One server is shared by the whole suite while each test opens its own client. Nothing clears the
// "writes" database between tests, so they stay apart only by collection name: collection_ takes
// the name of the running test, and the others use literals such as "ordered" or "update0". A new
// test must pick names that no other test here uses, or it will find their documents.
class WriteTest : public ::testing::Test {
protected:
    // This runs once before the first test of the suite. The matching teardown deletes the server
    // after the last one, when the fixtures and their clients are already gone.
    static void SetUpTestSuite() { server_ = new MongoServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        client_ = server_->Connect();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        collectionName_ = info->name();
        collection_ = GetCollection(client_.get(), "writes", collectionName_.c_str());
    }
    /// The writeErrors of a reply as "index:code" strings.
    static std::vector<std::string> WriteErrors(const bson_t* reply) {
        // An empty vector means the reply has no writeErrors array, which is also true when the
        // command as a whole failed. Tests that expect success therefore check result.ok as well.
        std::vector<std::string> out;
        bson_iter_t it, entry;
        if (!bson_iter_init_find(&it, reply, "writeErrors") || !bson_iter_recurse(&it, &entry)) return out;
        while (bson_iter_next(&entry)) {
            bson_iter_t field;
            bson_iter_recurse(&entry, &field);
            // A field that is absent stays -1, so an odd entry shows up as "-1:11000" or the like
            // and fails the comparison instead of vanishing. An entry with index 2 and code 11000
            // becomes "2:11000".
            int64_t index = -1, code = -1;
            while (bson_iter_next(&field)) {
                std::string key = bson_iter_key(&field);
                // The as_int64 reader accepts 32-bit, 64-bit and double values, so the helper does
                // not depend on which numeric type the server picked.
                if (key == "index") index = bson_iter_as_int64(&field);
                if (key == "code") code = bson_iter_as_int64(&field);
            }
            out.push_back(std::to_string(index) + ":" + std::to_string(code));
        }
        return out;
    }
    CommandResult Command(const std::string& json) { return RunCommand(client_.get(), "writes", json); }

    static MongoServer* server_;
    // Members are destroyed in reverse order, so collection_ goes before client_. libmongoc needs
    // that order, because a collection refers to the client it came from.
    ClientPtr client_;
    std::string collectionName_;
    CollectionPtr collection_;
};
MongoServer* WriteTest::server_ = nullptr;

TEST_F(WriteTest, DuplicateIdsStopOrderedInsertsButNotUnorderedOnes) {
    // The batch below holds _id 1, 2, 1, 3, 2.0, 4. Ordered, it stops at position 2, leaving 1 and
    // 2 with n = 2. Unordered, it goes on past that error and also rejects position 4, because 2.0
    // and 2 are the same key although their BSON types differ; 1, 2, 3 and 4 are stored and n = 4.
    struct Case {
        bool ordered;
        int expectedN;
        std::vector<std::string> expectedErrors;
        std::vector<int> expectedIds;
    } cases[] = {
        {true, 2, {"2:11000"}, {1, 2}},
        {false, 4, {"2:11000", "4:11000"}, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        // The name serves as the collection name too, so the two modes do not see each other's
        // documents.
        std::string name = c.ordered ? "ordered" : "unordered";
        auto result =
            Command(R"({"insert": ")" + name + R"(", "ordered": )" + (c.ordered ? "true" : "false") +
                    R"(, "documents": [{"_id": 1}, {"_id": 2}, {"_id": 1}, {"_id": 3}, {"_id": 2.0}, {"_id": 4}]})");
        ASSERT_TRUE(result.ok) << result.error.message;  // write errors do not fail the command
        EXPECT_EQ(result.Int("n"), c.expectedN) << name;
        EXPECT_EQ(WriteErrors(result.reply.get()), c.expectedErrors) << name;
        EXPECT_EQ(FindIds(GetCollection(client_.get(), "writes", name.c_str()).get(), "{}"), c.expectedIds);
    }
    // This depends on the loop above having left _id 1 in the "ordered" collection, so the single
    // document is a duplicate.
    auto again = Command(R"({"insert": "ordered", "documents": [{"_id": 1}]})");
    bson_iter_t it;
    // BSON arrays are documents keyed "0", "1" and so on, which lets a dotted path reach the first
    // error. The same iterator is both the start of the search and its result.
    ASSERT_TRUE(bson_iter_init(&it, again.reply.get()) && bson_iter_find_descendant(&it, "writeErrors.0.errmsg", &it));
    EXPECT_NE(std::string(bson_iter_utf8(&it, nullptr)).find("E11000 duplicate key error"), std::string::npos);
}

TEST_F(WriteTest, TransactionsAreRefusedAsOnAStandaloneServer) {
    // $numberLong makes txnNumber a 64-bit integer; a plain 1 would be parsed as a 32-bit one.
    auto result = Command(R"({"insert": "txn", "documents": [{"_id": 1}], "txnNumber": {"$numberLong": "1"},
                              "startTransaction": true, "autocommit": false})");
    // The refusal has to fail the whole command with code 20, unlike a write error, which leaves
    // ok true. The empty collection then proves that the document was not stored before the
    // refusal.
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.code, 20u);
    EXPECT_TRUE(FindAll(GetCollection(client_.get(), "writes", "txn").get(), "{}").empty());
}

TEST_F(WriteTest, DriverReportsDuplicateKeyAsError11000) {
    InsertJson(collection_.get(), {R"({"_id": "k"})"});
    auto doc = Json(R"({"_id": "k"})");
    bson_error_t error;
    // Here the driver builds the insert command and turns the server's writeErrors entry into a
    // false return and a bson_error_t, so the reply must have the shape that libmongoc parses.
    EXPECT_FALSE(mongoc_collection_insert_one(collection_.get(), doc.get(), nullptr, nullptr, &error));
    EXPECT_EQ(error.code, 11000u);
}

TEST_F(WriteTest, MissingIdIsGeneratedAsObjectIdFirst) {
    // The first document has no _id and the second has it after "v". Both must come back with _id
    // in front, so the server has to move a given _id as well as generate a missing one.
    auto result = Command(R"({"insert": "noid", "documents": [{"v": 1}, {"v": 2, "_id": 7}]})");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.Int("n"), 2);
    auto coll = GetCollection(client_.get(), "writes", "noid");
    auto filter = Json("{}");
    CursorPtr cursor(mongoc_collection_find_with_opts(coll.get(), filter.get(), nullptr, nullptr));
    const bson_t* doc;
    std::vector<bson_type_t> idTypes;
    while (mongoc_cursor_next(cursor.get(), &doc)) {
        bson_iter_t it;
        // The first bson_iter_next lands on the first field, so the key check below tests the
        // position of _id and not just its presence.
        ASSERT_TRUE(bson_iter_init(&it, doc) && bson_iter_next(&it));
        EXPECT_STREQ(bson_iter_key(&it), "_id");
        idTypes.push_back(bson_iter_type(&it));
    }
    // The find has no sort, so this also expects the documents in insertion order: the generated
    // ObjectId first, then the 32-bit 7.
    EXPECT_EQ(idTypes, (std::vector<bson_type_t>{BSON_TYPE_OID, BSON_TYPE_INT32}));
}

TEST_F(WriteTest, UpdateStatementsChangeMatchedDocuments) {
    // n counts matched or upserted documents and nModified only those whose content changed.
    // Setting a to the 1 it already holds gives n = 1 and nModified = 0, and the upsert of _id 9
    // gives the same pair. Without "multi", {"s": "y"} matches two documents but only _id 2
    // changes, from a = 2 to 3. The "after" list holds the whole collection, so a change to a
    // wrong document is caught too.
    struct Case {
        const char* statement;
        int n, nModified;
        std::vector<std::string> after;
    } cases[] = {
        {R"({"q": {"_id": 1}, "u": {"$set": {"a": 10}}})",
         1,
         1,
         {R"({"_id":1,"a":10,"s":"x"})", R"({"_id":2,"a":2,"s":"y"})", R"({"_id":3,"a":3,"s":"y"})"}},
        {R"({"q": {"s": "y"}, "u": {"$inc": {"a": 5}}, "multi": true})",
         2,
         2,
         {R"({"_id":1,"a":1,"s":"x"})", R"({"_id":2,"a":7,"s":"y"})", R"({"_id":3,"a":8,"s":"y"})"}},
        {R"({"q": {"s": "y"}, "u": {"$inc": {"a": 1}}})",
         1,
         1,
         {R"({"_id":1,"a":1,"s":"x"})", R"({"_id":2,"a":3,"s":"y"})", R"({"_id":3,"a":3,"s":"y"})"}},
        {R"({"q": {"_id": 1}, "u": {"$unset": {"s": ""}, "$set": {"x.y": true}}})",
         1,
         1,
         {R"({"_id":1,"a":1,"x":{"y":true}})", R"({"_id":2,"a":2,"s":"y"})", R"({"_id":3,"a":3,"s":"y"})"}},
        {R"({"q": {"_id": 2}, "u": {"b": "replaced"}})",
         1,
         1,
         {R"({"_id":1,"a":1,"s":"x"})", R"({"_id":2,"b":"replaced"})", R"({"_id":3,"a":3,"s":"y"})"}},
        {R"({"q": {"_id": 1}, "u": {"$set": {"a": 1}}})",
         1,
         0,
         {R"({"_id":1,"a":1,"s":"x"})", R"({"_id":2,"a":2,"s":"y"})", R"({"_id":3,"a":3,"s":"y"})"}},
        {R"({"q": {"_id": 9, "s": "z"}, "u": {"$set": {"a": 9}}, "upsert": true})",
         1,
         0,
         {R"({"_id":1,"a":1,"s":"x"})", R"({"_id":2,"a":2,"s":"y"})", R"({"_id":3,"a":3,"s":"y"})",
          R"({"_id":9,"s":"z","a":9})"}},
        {R"({"q": {"s": "nothing"}, "u": {"$set": {"a": 0}}})",
         0,
         0,
         {R"({"_id":1,"a":1,"s":"x"})", R"({"_id":2,"a":2,"s":"y"})", R"({"_id":3,"a":3,"s":"y"})"}},
    };
    int round = 0;
    for (const auto& c : cases) {
        // Each case gets a new collection, update0, update1 and so on, filled with the same three
        // documents, so no expectation depends on an earlier case.
        std::string name = "update" + std::to_string(round++);
        auto coll = GetCollection(client_.get(), "writes", name.c_str());
        InsertJson(coll.get(),
                   {R"({"_id":1,"a":1,"s":"x"})", R"({"_id":2,"a":2,"s":"y"})", R"({"_id":3,"a":3,"s":"y"})"});
        auto result = Command(R"({"update": ")" + name + R"(", "updates": [)" + c.statement + "]}");
        ASSERT_TRUE(result.ok) << c.statement;
        EXPECT_EQ(result.Int("n"), c.n) << c.statement;
        EXPECT_EQ(result.Int("nModified"), c.nModified) << c.statement;
        std::vector<std::string> expected;
        // Documents are compared as text, so the expected JSON goes through Canonical to match the
        // form that FindAll returns. Field order still counts: the upserted document must list _id
        // and s from the query before a.
        for (const auto& json : c.after) expected.push_back(Canonical(json));
        // The sort ties the result to _id, so the check does not depend on the order in which the
        // server stores updated documents.
        EXPECT_EQ(FindAll(coll.get(), "{}", R"({"sort": {"_id": 1}})"), expected) << c.statement;
    }
}

TEST_F(WriteTest, FieldAndArrayOperatorsRewriteTheDocument) {
    // The document offers one target for each kind of operator: an integer, a double, an array of
    // strings, an array of documents and a nested document.
    const char* start =
        R"({"_id": 1, "n": 5, "f": 1.5, "tags": ["a", "b"], "items": [{"q": 0}, {"q": 2}], "old": {"x": 1}})";
    // $mul turns n into 5 * 3 = 15 and creates the missing "fresh" as 0 in the 64-bit type of its
    // factor. $min lowers n from 5 to 2 and sets the missing "low" to 7, while $max leaves f alone
    // because 1.0 is below 1.5. $addToSet skips "b", which is present, and adds "d" once although
    // it is listed twice. $pull takes a plain value, a condition on element fields or an operator
    // such as $in. New and renamed fields go to the end of the document.
    struct Case {
        const char* update;
        const char* after;
    } cases[] = {
        {R"({"$mul": {"n": 3, "f": 2, "fresh": {"$numberLong": "4"}}})",
         R"({"_id": 1, "n": 15, "f": 3.0, "tags": ["a", "b"], "items": [{"q": 0}, {"q": 2}], "old": {"x": 1},
             "fresh": {"$numberLong": "0"}})"},
        {R"({"$min": {"n": 2, "low": 7}, "$max": {"f": 1.0}})",
         R"({"_id": 1, "n": 2, "f": 1.5, "tags": ["a", "b"], "items": [{"q": 0}, {"q": 2}], "old": {"x": 1},
             "low": 7})"},
        {R"({"$rename": {"old": "renamed.inner", "n": "m"}})",
         R"({"_id": 1, "f": 1.5, "tags": ["a", "b"], "items": [{"q": 0}, {"q": 2}], "renamed": {"inner": {"x": 1}},
             "m": 5})"},
        {R"({"$push": {"tags": "c", "new": {"$each": [1, 2]}}})",
         R"({"_id": 1, "n": 5, "f": 1.5, "tags": ["a", "b", "c"], "items": [{"q": 0}, {"q": 2}], "old": {"x": 1},
             "new": [1, 2]})"},
        {R"({"$addToSet": {"tags": {"$each": ["b", "d", "d"]}}})",
         R"({"_id": 1, "n": 5, "f": 1.5, "tags": ["a", "b", "d"], "items": [{"q": 0}, {"q": 2}], "old": {"x": 1}})"},
        {R"({"$pull": {"tags": "a", "items": {"q": 0}}})",
         R"({"_id": 1, "n": 5, "f": 1.5, "tags": ["b"], "items": [{"q": 2}], "old": {"x": 1}})"},
        {R"({"$pull": {"tags": {"$in": ["a", "b"]}}})",
         R"({"_id": 1, "n": 5, "f": 1.5, "tags": [], "items": [{"q": 0}, {"q": 2}], "old": {"x": 1}})"},
    };
    int round = 0;
    for (const auto& c : cases) {
        std::string name = "ops" + std::to_string(round++);
        auto coll = GetCollection(client_.get(), "writes", name.c_str());
        InsertJson(coll.get(), {start});
        auto result =
            Command(R"({"update": ")" + name + R"(", "updates": [{"q": {"_id": 1}, "u": )" + c.update + "}]}");
        ASSERT_TRUE(result.ok) << c.update;
        // An operator that fails inside the statement still leaves result.ok true, so the write
        // errors are checked separately and the reply is printed if there are some.
        EXPECT_TRUE(WriteErrors(result.reply.get()).empty()) << c.update << ": " << ToJson(result.reply.get());
        EXPECT_EQ(FindAll(coll.get(), "{}"), std::vector<std::string>{Canonical(c.after)}) << c.update;
    }

    // "$type" cannot be written in libbson's JSON, so this one is built directly.
    auto dated = GetCollection(client_.get(), "writes", "dated");
    InsertJson(dated.get(), {R"({"_id": 1})"});
    BsonPtr selector(BCON_NEW("_id", BCON_INT32(1)));
    BsonPtr update(
        BCON_NEW("$currentDate", "{", "d", BCON_BOOL(true), "t", "{", "$type", BCON_UTF8("timestamp"), "}", "}"));
    bson_error_t error;
    // A null reply pointer is allowed here, since only success and the error text matter.
    ASSERT_TRUE(mongoc_collection_update_one(dated.get(), selector.get(), update.get(), nullptr, nullptr, &error))
        << error.message;
    auto filter = Json("{}");
    CursorPtr cursor(mongoc_collection_find_with_opts(dated.get(), filter.get(), nullptr, nullptr));
    const bson_t* doc;
    ASSERT_TRUE(mongoc_cursor_next(cursor.get(), &doc));
    // The values come from the server's clock, so only their types are checked: true asks for a
    // date, and the "timestamp" form asks for the BSON timestamp type.
    bson_iter_t d, t;
    ASSERT_TRUE(bson_iter_init_find(&d, doc, "d") && bson_iter_init_find(&t, doc, "t")) << ToJson(doc);
    EXPECT_EQ(bson_iter_type(&d), BSON_TYPE_DATE_TIME);
    EXPECT_EQ(bson_iter_type(&t), BSON_TYPE_TIMESTAMP);
}

TEST_F(WriteTest, DriverUpsertReportsTheNewId) {
    auto selector = Json(R"({"name": "fresh"})");
    // The same update is sent twice. $setOnInsert applies only when the upsert inserts, so
    // "created" has to come from the first call.
    auto update = Json(R"({"$set": {"v": 1}, "$setOnInsert": {"created": true}})");
    auto options = Json(R"({"upsert": true})");
    bson_t reply;
    bson_error_t error;
    ASSERT_TRUE(
        mongoc_collection_update_one(collection_.get(), selector.get(), update.get(), options.get(), &reply, &error))
        << error.message;
    // The reply is copied into an owning pointer and destroyed at once. A failing ASSERT below
    // returns from the test without leaking it, and the same bson_t can be filled again by the
    // second call.
    BsonPtr owned(bson_copy(&reply));
    bson_destroy(&reply);
    bson_iter_t it;
    ASSERT_TRUE(bson_iter_init_find(&it, owned.get(), "upsertedId"));
    EXPECT_EQ(bson_iter_type(&it), BSON_TYPE_OID);
    // The generated _id is different on each run, so it is projected away. What remains shows that
    // the inserted document starts with the equality field of the selector, followed by the fields
    // of the update.
    auto docs = FindAll(collection_.get(), "{}", R"({"projection": {"_id": 0}})");
    EXPECT_EQ(docs, std::vector<std::string>{Canonical(R"({"name": "fresh", "v": 1, "created": true})")});

    ASSERT_TRUE(
        mongoc_collection_update_one(collection_.get(), selector.get(), update.get(), options.get(), &reply, &error));
    bson_destroy(&reply);
    EXPECT_EQ(FindAll(collection_.get(), "{}").size(), 1u);  // matched this time, no second insert
}

TEST_F(WriteTest, ChangingIdOrIncrementingTextIsAWriteError) {
    InsertJson(collection_.get(), {R"({"_id": 1, "t": "text"})"});
    // Each command holds one statement, so the index part is always 0 and only the code varies
    // with the kind of failure. The cases share one document and count on "t" still being text, so
    // a rejected update must not change it.
    struct Case {
        const char* update;
        const char* expected;
    } cases[] = {
        {R"({"$set": {"_id": 2}})", "0:66"},
        {R"({"$inc": {"t": 1}})", "0:14"},
        {R"({"$push": {"t": 1}})", "0:2"},
        {R"({"$bit": {"t": {"and": 1}}})", "0:9"},
    };
    for (const auto& c : cases) {
        auto result = Command(R"({"update": ")" + collectionName_ + R"(", "updates": [{"q": {"_id": 1}, "u": )" +
                              c.update + "}]}");
        EXPECT_EQ(WriteErrors(result.reply.get()), std::vector<std::string>{c.expected}) << c.update;
    }
}

TEST_F(WriteTest, DeleteRemovesAllOrOneMatch) {
    // With limit 1 the first match in insertion order, _id 1, is expected to go. The driver call
    // then deletes the two "y" documents that are left, and _id 4 survives both because its s is
    // "x".
    InsertJson(collection_.get(), {R"({"_id": 1, "s": "y"})", R"({"_id": 2, "s": "y"})", R"({"_id": 3, "s": "y"})",
                                   R"({"_id": 4, "s": "x"})"});
    auto one = Command(R"({"delete": ")" + collectionName_ + R"(", "deletes": [{"q": {"s": "y"}, "limit": 1}]})");
    EXPECT_EQ(one.Int("n"), 1);
    EXPECT_EQ(FindIds(collection_.get(), "{}"), (std::vector<int>{2, 3, 4}));
    auto filter = Json(R"({"s": "y"})");
    bson_t reply;
    bson_error_t error;
    // The driver reports the count under its own name, deletedCount, where the raw command above
    // reports n.
    ASSERT_TRUE(mongoc_collection_delete_many(collection_.get(), filter.get(), nullptr, &reply, &error));
    bson_iter_t it;
    ASSERT_TRUE(bson_iter_init_find(&it, &reply, "deletedCount"));
    EXPECT_EQ(bson_iter_as_int64(&it), 2);
    bson_destroy(&reply);
    EXPECT_EQ(FindIds(collection_.get(), "{}"), (std::vector<int>{4}));
}

TEST_F(WriteTest, UniqueIndexRejectsDuplicatesFromInsertUpdateAndCreation) {
    // The emails differ but n is 1 in both documents, so a unique index can be built on email and
    // cannot be built on n.
    InsertJson(collection_.get(), {R"({"_id": 1, "email": "a@x", "n": 1})", R"({"_id": 2, "email": "b@x", "n": 1})"});
    auto created = Command(R"({"createIndexes": ")" + collectionName_ +
                           R"(", "indexes": [{"key": {"email": 1}, "name": "email_1", "unique": true}]})");
    ASSERT_TRUE(created.ok) << created.error.message;
    // The count includes the _id index that a collection has from the start, so one new index
    // makes 2.
    EXPECT_EQ(created.Int("numIndexesAfter"), 2);

    auto insert = Command(R"({"insert": ")" + collectionName_ + R"(", "documents": [{"_id": 3, "email": "a@x"}]})");
    EXPECT_EQ(WriteErrors(insert.reply.get()), std::vector<std::string>{"0:11000"});
    // Document 2 would move from b@x to the a@x that document 1 holds, so the check must cover
    // updates and not inserts alone.
    auto update = Command(R"({"update": ")" + collectionName_ +
                          R"(", "updates": [{"q": {"_id": 2}, "u": {"$set": {"email": "a@x"}}}]})");
    EXPECT_EQ(WriteErrors(update.reply.get()), std::vector<std::string>{"0:11000"});
    auto onDuplicates = Command(R"({"createIndexes": ")" + collectionName_ +
                                R"(", "indexes": [{"key": {"n": 1}, "name": "n_1", "unique": true}]})");
    // Building an index over existing duplicates fails the command itself, so the code is in the
    // command error and not in writeErrors.
    EXPECT_FALSE(onDuplicates.ok);
    EXPECT_EQ(onDuplicates.error.code, 11000u);

    // Freed keys can be taken again.
    auto freed = Command(R"({"update": ")" + collectionName_ +
                         R"(", "updates": [{"q": {"_id": 1}, "u": {"$set": {"email": "c@x"}}}]})");
    EXPECT_TRUE(WriteErrors(freed.reply.get()).empty());
    // This repeats the insert that was rejected above. It succeeds only if the update of document
    // 1 to c@x removed the old a@x entry from the index.
    auto retaken = Command(R"({"insert": ")" + collectionName_ + R"(", "documents": [{"_id": 3, "email": "a@x"}]})");
    EXPECT_EQ(retaken.Int("n"), 1);

    auto listed = FindAll(collection_.get(), "{}");
    // Documents 1, 2 and 3 are there. A total of 3 also shows that the first, rejected insert of
    // _id 3 left nothing behind.
    EXPECT_EQ(listed.size(), 3u);
    auto indexes = Command(R"({"listIndexes": ")" + collectionName_ + R"("})");
    ASSERT_TRUE(indexes.ok);
    bson_iter_t it;
    // Position 0 belongs to the _id index, so the created one is at position 1.
    ASSERT_TRUE(bson_iter_init(&it, indexes.reply.get()) && bson_iter_find_descendant(&it, "cursor.firstBatch.1", &it));
    bson_t second;
    const bson_value_t* value = bson_iter_value(&it);
    // The static bson_t only points into the reply's memory and copies nothing, so it must not
    // outlive indexes.reply. It needs no bson_destroy.
    bson_init_static(&second, value->value.v_doc.data, value->value.v_doc.data_len);
    EXPECT_EQ(ToJson(&second), Canonical(R"({"v": 2, "key": {"email": 1}, "name": "email_1", "unique": true})"));
}

TEST_F(WriteTest, MissingFieldsCountAsNullUnlessTheIndexIsSparse) {
    // Positions 0 and 1 lack "nick", and positions 2 and 3 both hold "n". A sparse index leaves
    // out documents without the field, so only position 3 collides there.
    struct Case {
        bool sparse;
        std::vector<std::string> errors;
    } cases[] = {
        {false, {"1:11000", "3:11000"}},  // the second document without "nick" repeats null
        {true, {"3:11000"}},
    };
    for (const auto& c : cases) {
        std::string name = c.sparse ? "sparse" : "dense";
        // The index is created before the first insert, so createIndexes must also work on a
        // collection that does not exist yet.
        ASSERT_TRUE(Command(R"({"createIndexes": ")" + name + R"(", "indexes": [{"key": {"nick": 1}, "name": "nick_1",
                             "unique": true, "sparse": )" +
                            (c.sparse ? "true" : "false") + "}]}")
                        .ok);
        // Unordered mode lets the dense case go on past the null collision at position 1 and reach
        // the one at position 3.
        auto result = Command(R"({"insert": ")" + name + R"(", "ordered": false, "documents": [
            {"_id": 1}, {"_id": 2}, {"_id": 3, "nick": "n"}, {"_id": 4, "nick": "n"}]})");
        EXPECT_EQ(WriteErrors(result.reply.get()), c.errors) << name;
    }
}

TEST_F(WriteTest, FindAndModifyReturnsTheDocumentBeforeOrAfter) {
    // Each case starts with three documents. With "new" the first returns n = 2 + 1 = 3. The
    // second returns the state before the update, so "top" is missing, and its descending sort
    // picks _id 3 over _id 2. The removal sorts upwards, takes _id 2 and leaves two documents. The
    // upsert makes four, with "fields" hiding _id, and a query that matches nothing returns null
    // and changes nothing.
    struct Case {
        const char* options;
        const char* value;
        int remaining;
    } cases[] = {
        {R"("query": {"_id": 2}, "update": {"$inc": {"n": 1}}, "new": true)", R"({"_id": 2, "n": 3, "s": "y"})", 3},
        {R"("query": {"s": "y"}, "sort": {"n": -1}, "update": {"$set": {"top": true}})",
         R"({"_id": 3, "n": 3, "s": "y"})", 3},
        {R"("query": {"s": "y"}, "sort": {"n": 1}, "remove": true)", R"({"_id": 2, "n": 2, "s": "y"})", 2},
        {R"("query": {"_id": 7}, "update": {"$set": {"n": 7}}, "upsert": true, "new": true, "fields": {"_id": 0})",
         R"({"n": 7})", 4},
        {R"("query": {"_id": 99}, "update": {"$set": {"n": 1}})", "null", 3},
    };
    int round = 0;
    for (const auto& c : cases) {
        std::string name = "fam" + std::to_string(round++);
        InsertJson(
            GetCollection(client_.get(), "writes", name.c_str()).get(),
            {R"({"_id": 1, "n": 1, "s": "x"})", R"({"_id": 2, "n": 2, "s": "y"})", R"({"_id": 3, "n": 3, "s": "y"})"});
        auto result = Command(R"({"findAndModify": ")" + name + "\", " + c.options + "}");
        ASSERT_TRUE(result.ok) << c.options << ": " << result.error.message;
        bson_iter_t it;
        ASSERT_TRUE(bson_iter_init_find(&it, result.reply.get(), "value")) << c.options;
        // The value may be a document or null, and only a document can be turned into JSON, so it
        // is wrapped under the key "v" to compare both in the same way. The 1 is the length of
        // that key.
        BsonPtr wrapped(bson_new());
        bson_append_iter(wrapped.get(), "v", 1, &it);
        EXPECT_EQ(ToJson(wrapped.get()), Canonical(std::string(R"({"v": )") + c.value + "}")) << c.options;
        EXPECT_EQ(FindAll(GetCollection(client_.get(), "writes", name.c_str()).get(), "{}").size(),
                  static_cast<size_t>(c.remaining));
    }

    InsertJson(collection_.get(), {R"({"_id": 1, "n": 1})"});
    auto query = Json(R"({"_id": 1})");
    auto update = Json(R"({"$set": {"n": 5}})");
    bson_t reply;
    bson_error_t error;
    // The two null pointers are sort and fields, and the three flags are remove, upsert and new.
    // With the last one true the reply must hold the updated n = 5 and not the earlier 1.
    ASSERT_TRUE(mongoc_collection_find_and_modify(collection_.get(), query.get(), nullptr, update.get(), nullptr, false,
                                                  false, true, &reply, &error))
        << error.message;
    bson_iter_t it;
    EXPECT_TRUE(bson_iter_init(&it, &reply) && bson_iter_find_descendant(&it, "value.n", &it) &&
                bson_iter_as_int64(&it) == 5)
        << ToJson(&reply);
    bson_destroy(&reply);
}

}  // namespace
}  // namespace stilbrook::mongotest
