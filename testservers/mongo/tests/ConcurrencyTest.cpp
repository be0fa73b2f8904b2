// Several clients at once: concurrent writers to one collection and readers
// with open cursors must all see consistent results.
#include "MongoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace stilbrook::mongotest {
namespace {

// Four writers and two readers work on one collection at once. When all have finished, the content
// is checked for lost, repeated and misattributed documents.
TEST(ConcurrencyTest, ParallelWritersAndReadersKeepEveryDocument) {
    MongoServer server;
    // Writers share a pool, as a multi-threaded conversion would; its
    // background monitor keeps its own connection to the server.
    bson_error_t uriError;
    mongoc_uri_t* uri = mongoc_uri_new_with_error(server.Uri().c_str(), &uriError);
    ASSERT_NE(uri, nullptr) << uriError.message;
    // Declared before the threads and destroyed after them, since a client taken from the pool
    // must be returned before the pool goes away.
    std::unique_ptr<mongoc_client_pool_t, decltype(&mongoc_client_pool_destroy)> pool(mongoc_client_pool_new(uri),
                                                                                       mongoc_client_pool_destroy);
    // The pool keeps its own copy of the URI.
    mongoc_uri_destroy(uri);
    // This must be set before the first client is taken from the pool.
    mongoc_client_pool_set_error_api(pool.get(), MONGOC_ERROR_API_VERSION_2);
    constexpr int kWriters = 4;
    constexpr int kPerWriter = 2000;
    // The threads only count problems, and the main thread asserts on the total once they are
    // done.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        // w is captured by value because the loop changes it while the thread runs. The other
        // captures are references, valid because the threads are joined before the test ends.
        threads.emplace_back([&, w] {
            mongoc_client_t* client = mongoc_client_pool_pop(pool.get());
            auto coll = GetCollection(client, "busy", "shared");
            // 2000 documents in steps of 250 make 8 batches per writer, which gives the threads
            // many chances to interleave.
            for (int start = 0; start < kPerWriter; start += 250) {
                // Keeps the documents alive while docs holds plain pointers to them for the insert
                // call.
                std::vector<BsonPtr> owned;
                std::vector<const bson_t*> docs;
                for (int i = start; i < start + 250; ++i) {
                    // Each writer has its own range of ids: writer 3 ends at 3 * 2000 + 1999 =
                    // 7999, so no insert can fail as a duplicate.
                    owned.emplace_back(BCON_NEW("_id", BCON_INT32(w * kPerWriter + i), "writer", BCON_INT32(w)));
                    docs.push_back(owned.back().get());
                }
                bson_error_t error;
                if (!mongoc_collection_insert_many(coll.get(), docs.data(), docs.size(), nullptr, nullptr, &error)) {
                    ++failures;
                }
            }
            // The collection handle uses the client, so it is released before the client goes back
            // and another thread may take it.
            coll.reset();
            mongoc_client_pool_push(pool.get(), client);
        });
    }
    // Readers page through whatever is there while the writers run; a
    // cursor must never return a document twice.
    for (int r = 0; r < 2; ++r) {
        threads.emplace_back([&] {
            auto client = server.Connect();
            auto coll = GetCollection(client.get(), "busy", "shared");
            for (int round = 0; round < 5; ++round) {
                // Small batches force the cursor to fetch many times, with inserts happening in
                // between.
                auto ids = FindIds(coll.get(), "{}", R"({"batchSize": 100})");
                std::sort(ids.begin(), ids.end());
                // After sorting, an id that was returned twice has equal neighbours.
                if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) ++failures;
            }
        });
    }
    // Everything below needs all writes to be finished, and failures is final only now.
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);

    auto client = server.Connect();
    auto coll = GetCollection(client.get(), "busy", "shared");
    auto ids = FindIds(coll.get(), "{}", R"({"sort": {"_id": 1}})");
    ASSERT_EQ(ids.size(), static_cast<size_t>(kWriters * kPerWriter));
    // With exactly 8000 sorted ids, each one equal to its position, none can be missing or
    // repeated.
    for (int i = 0; i < kWriters * kPerWriter; ++i) ASSERT_EQ(ids[i], i);
    // Each writer forms a group that passes $match only with exactly 2000 documents, so the count
    // reaches 4 only if every writer's documents are all there.
    auto perWriter =
        RunCommand(client.get(), "busy",
                   R"({"aggregate": "shared", "pipeline": [{"$group": {"_id": "$writer", "n": {"$sum": 1}}},
                                    {"$match": {"n": 2000}}, {"$count": "writers"}], "cursor": {}})");
    bson_iter_t it;
    ASSERT_TRUE(bson_iter_init(&it, perWriter.reply.get()) &&
                bson_iter_find_descendant(&it, "cursor.firstBatch.0.writers", &it));
    // Reads the number whatever its BSON integer width, so the test does not depend on which one
    // $count returns.
    EXPECT_EQ(bson_iter_as_int64(&it), kWriters);
}

}  // namespace
}  // namespace stilbrook::mongotest
