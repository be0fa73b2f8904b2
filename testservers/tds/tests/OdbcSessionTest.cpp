// Connection-level behaviour through FreeTDS ODBC: login checks, databases
// and schemas as folders and files, several clients at once, cancelling a
// large result, and a clean stop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "OdbcClient.h"
#include "TdsTestServer.h"

namespace stilbrook::tds::testing {
namespace {

std::string ConnectionFor(const TdsTestServer& s, const std::string& database = "") {
    return OdbcClient::ConnectionString(s.Port(), TdsTestServer::kUser, TdsTestServer::kPassword, database);
}

TEST(OdbcSession, WrongCredentialsFailWithLoginError18456) {
    TdsTestServer server;
    // A wrong password, an unknown user and an empty password must all give the same error number,
    // and the message must name the user who tried.
    const std::pair<std::string, std::string> attempts[] = {
        {TdsTestServer::kUser, "wrong"}, {"intruder", TdsTestServer::kPassword}, {TdsTestServer::kUser, ""}};
    for (const auto& [user, password] : attempts) {
        SCOPED_TRACE(user + ":" + password);
        try {
            OdbcClient client(OdbcClient::ConnectionString(server.Port(), user, password));
            ADD_FAILURE() << "login accepted";
        } catch (const OdbcError& e) {
            EXPECT_EQ(e.Native(), 18456) << e.what();
            EXPECT_NE(std::string(e.what()).find("Login failed for user '" + user + "'."), std::string::npos) << e.what();
        }
    }
    // After three refusals the same server must still accept the right credentials, which also
    // shows that the failures above were not caused by a server that was down.
    EXPECT_NO_THROW(OdbcClient client(ConnectionFor(server)));
}

// A lower bound only: how much longer the answer takes depends on the machine.
TEST(OdbcSession, LatencyDelaysEveryResponse) {
    using Clock = std::chrono::steady_clock;
    TdsTestServer server({"--latency-ms", "150"});
    OdbcClient client(ConnectionFor(server));
    // Two rounds on one connection, so a delay applied to the first query alone would fail at i =
    // 1.
    for (int i = 0; i < 2; ++i) {
        auto started = Clock::now();
        auto result = client.Query("SELECT 1");
        // duration_cast drops fractions of a millisecond: 150.9 ms counts as 150 and passes, 149.9
        // ms counts as 149 and fails.
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        EXPECT_EQ(result.rows.size(), 1u);
        EXPECT_GE(took.count(), 150) << "query " << i;
    }
}

TEST(OdbcSession, BadLatencyIsRefused) {
    // Each value must make the constructor throw: a negative number, a word, 60001, and a number
    // with a unit behind it.
    for (const char* latency : {"-1", "x", "60001", "5ms"}) {
        EXPECT_THROW(TdsTestServer server({"--latency-ms", latency}), std::exception) << latency;
    }
}

TEST(OdbcSession, DatabasesAndSchemasLiveInFoldersAndFiles) {
    TdsTestServer server;
    {
        OdbcClient client(ConnectionFor(server));
        client.Run("CREATE DATABASE Inventory");
        // Run returns the results of the whole batch, so back() belongs to the final SELECT and
        // shows that USE took effect for the statements after it.
        auto results = client.Run("USE Inventory; CREATE SCHEMA stock; "
                                  "CREATE TABLE stock.Item (Id int, Name nvarchar(20)); "
                                  "INSERT INTO stock.Item VALUES (1, N'bolt'); SELECT DB_NAME()");
        EXPECT_EQ(results.back().rows.at(0).at(0), "Inventory");
        try {
            client.Run("CREATE DATABASE Inventory");
            ADD_FAILURE() << "second CREATE DATABASE accepted";
        } catch (const OdbcError& e) {
            // 1801 is SQL Server's number for a database that already exists.
            EXPECT_EQ(e.Native(), 1801);
        }
    }
    // A database is a folder and a schema is a file in it, so stock.Item of Inventory is kept in
    // Inventory/stock.sqlite, beside that database's dbo.sqlite.
    const auto& dir = server.DataDir();
    EXPECT_TRUE(std::filesystem::exists(dir / "master" / "dbo.sqlite"));
    EXPECT_TRUE(std::filesystem::exists(dir / "Inventory" / "dbo.sqlite"));
    EXPECT_TRUE(std::filesystem::exists(dir / "Inventory" / "stock.sqlite"));
    // A new connection straight into the database sees the schema and its rows.
    OdbcClient other(ConnectionFor(server, "Inventory"));
    EXPECT_EQ(other.Query("SELECT Name FROM [stock].[Item]").rows.at(0).at(0), "bolt");
    // A login naming an unknown database gets that database created, with dbo.
    OdbcClient fresh(ConnectionFor(server, "Scratch"));
    EXPECT_EQ(fresh.Query("SELECT DB_NAME()").rows.at(0).at(0), "Scratch");
    EXPECT_TRUE(std::filesystem::exists(dir / "Scratch" / "dbo.sqlite"));
}

TEST(OdbcSession, SeveralClientsWorkAtOnce) {
    TdsTestServer server;
    OdbcClient setup(ConnectionFor(server));
    setup.Run("CREATE TABLE Shared (Worker int, N int)");
    // Each worker writes 1 to 150 into its own table and every tenth number into Shared too: 15
    // shared rows per worker, 60 in all. The sum each worker expects is 150 * 151 / 2 = 11325.
    constexpr int kWorkers = 4, kRows = 150;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWorkers; ++w) {
        // w is captured by value because the loop changes it while the threads run. Exceptions are
        // caught inside the thread, since one that escaped would end the test process through
        // std::terminate.
        threads.emplace_back([&, w] {
            try {
                OdbcClient client(ConnectionFor(server));
                std::string table = "Private" + std::to_string(w);
                client.Run("CREATE TABLE " + table + " (N int)");
                for (int i = 1; i <= kRows; ++i) {
                    client.Run("INSERT INTO " + table + " VALUES (" + std::to_string(i) + ")");
                    if (i % 10 == 0) client.Run("INSERT INTO Shared VALUES (" + std::to_string(w) + ", " + std::to_string(i) + ")");
                }
                auto sum = client.Query("SELECT SUM(N), COUNT(*) FROM " + table).rows.at(0);
                if (sum[0] != std::to_string(kRows * (kRows + 1) / 2) || sum[1] != std::to_string(kRows)) ++failures;
            } catch (const std::exception& e) {
                ADD_FAILURE() << "worker " << w << ": " << e.what();
                ++failures;
            }
        });
    }
    // The join must come before failures is read and before the locals captured by reference go
    // out of scope.
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(setup.Query("SELECT COUNT(*) FROM Shared").rows.at(0).at(0), std::to_string(kWorkers * kRows / 10));
}

TEST(OdbcSession, CancelStopsALargeResultAndTheConnectionGoesOn) {
    TdsTestServer server;
    OdbcClient client(ConnectionFor(server));
    // Five million generated rows: far more than the client reads before cancelling.
    const std::string big = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000000) "
                            "SELECT i, 'row number ' || i AS label FROM n";
    EXPECT_EQ(client.FetchSomeThenClose(big, 10), 10u);
    // This runs on the same connection, so leftover rows of the closed result would be met here in
    // place of the answer.
    EXPECT_EQ(client.Query("SELECT 7 AS seven").rows.at(0).at(0), "7");
}

TEST(OdbcSession, SigtermStopsTheServerWithExitCodeZero) {
    TdsTestServer server;
    {
        // The inner scope keeps the client connected while Stop runs; its destructor then
        // disconnects from a server that has already gone, and the server object is destroyed
        // last.
        OdbcClient client(ConnectionFor(server));
        client.Run("SELECT 1");
        // Stopping while a client is still connected must not hang or crash.
        EXPECT_EQ(server.Stop(), 0);
    }
}

}  // namespace
}  // namespace stilbrook::tds::testing
