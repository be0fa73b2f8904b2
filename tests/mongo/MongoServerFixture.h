/*
 * Runs one server process for a whole suite and gives each test an open connection to an emptied
 * database on it. The process starts before the suite's first test, and SetUp reads its port,
 * opens the connection and drops the database. Insert and Documents use that same connection, so a
 * test can prepare and read collections without going through the writer it examines.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestServerProcess.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoConnection.h"
#include "mongo/MongoQuery.h"

namespace stilbrook::test {

/// One mongo-test-server per test suite (with a login "loader"/"s3cret"), and
/// a connection logged on to the database "warehouse" for each test.
class MongoServerFixture : public ::testing::Test {
protected:
    static constexpr const char* kUser = "loader";
    static constexpr const char* kPassword = "s3cret";

    static void SetUpTestSuite() {
        server_ = std::make_unique<testing::TestServerProcess>(
            testing::TestServerProcess::BuiltServer("mongo/mongo-test-server"),
            std::vector<std::string>{"--auth", std::string(kUser) + ":" + kPassword});
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        connection_.Host = "127.0.0.1";
        connection_.Port = server_->Port();
        connection_.Database = "warehouse";
        connection_.Username = kUser;
        connection_.Password = kPassword;
        connection_.Open();
        // The server outlives a test, so what an earlier one stored is dropped here, before the
        // next begins.
        TBsonDocument drop;
        drop.AppendInt32("dropDatabase", 1);
        connection_.RunCommand(drop);
    }
    void TearDown() override { connection_.Close(); }

    /// Every document of a collection, in insertion order.
    std::vector<TBsonDocument> Documents(const std::string& collection) {
        std::vector<TBsonDocument> documents;
        TMongoQuery query(connection_.Client(), collection, TBsonDocument(), TBsonDocument());
        // Next fills this same variable on each turn, so the result gets a clone.
        TBsonDocument document;
        while (query.Next(document)) documents.push_back(document.Clone());
        return documents;
    }

    void Insert(const std::string& collection, const std::string& json) {
        connection_.Client().Insert(collection, TBsonDocument::FromJson(json));
    }

    // Static because SetUpTestSuite runs before a fixture object exists.
    static inline std::unique_ptr<testing::TestServerProcess> server_;
    TMongoConnection connection_;
};

}  // namespace stilbrook::test
