#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DemoDatabase.h"
#include "TestServerProcess.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoQuery.h"
#include "mongo/TargetLease.h"
#include "sqlserver/SqlServerRegistration.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniQuery.h"
#include "sqlserver/UniScript.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace stilbrook::test {

/// Both test servers of an end-to-end run on loopback: the SQL Server
/// stand-in with one login over a data folder of its own, and the MongoDB
/// stand-in. Both stop with the object.
class E2eServers {
public:
    explicit E2eServers(std::string sqlPassword) : E2eServers(std::move(sqlPassword), {}) {}
    /// `mongoArguments` go to the MongoDB stand-in, e.g. {"--auth", "USER:PASSWORD"}.
    E2eServers(std::string sqlPassword, std::vector<std::string> mongoArguments)
        : sqlPassword_(std::move(sqlPassword)), mongoArguments_(mongoArguments) {
        using testing::TestServerProcess;
        tds_ = std::make_unique<TestServerProcess>(
            TestServerProcess::BuiltServer("tds/tds-test-server"),
            std::vector<std::string>{"--data", sqlData_.Path(), "--login", "sa:" + sqlPassword_});
        mongo_ = std::make_unique<TestServerProcess>(TestServerProcess::BuiltServer("mongo/mongo-test-server"),
                                                     mongoArguments);
    }

    /// The servers with the demo shop database loaded as "DemoShop".
    static std::unique_ptr<E2eServers> WithDemoShop(std::string sqlPassword,
                                                    std::vector<std::string> mongoArguments = {}) {
        RegisterSqlServerClasses();
        auto servers = std::make_unique<E2eServers>(std::move(sqlPassword), std::move(mongoArguments));
        servers->RunSql("DemoShop", demo::DemoDatabaseScript());
        return servers;
    }

    testing::TestServerProcess& Sql() const { return *tds_; }
    testing::TestServerProcess& Mongo() const { return *mongo_; }

    /// Stops the MongoDB stand-in (SIGTERM: one started with "--data" keeps
    /// its collections in that file) and starts it again on the same port.
    void RestartMongo() {
        int port = mongo_->Port();
        mongo_->Stop();
        std::vector<std::string> arguments = mongoArguments_;
        arguments.insert(arguments.end(), {"--port", std::to_string(port)});
        mongo_ = std::make_unique<testing::TestServerProcess>(
            testing::TestServerProcess::BuiltServer("mongo/mongo-test-server"), arguments);
    }

    /// Stops the SQL Server stand-in (SIGTERM; its databases stay in its data
    /// folder) and, unless told otherwise, starts it again on the same port.
    void RestartSql(bool startAgain = true) {
        int port = tds_->Port();
        tds_->Stop();
        if (!startAgain) return;
        tds_ = std::make_unique<testing::TestServerProcess>(
            testing::TestServerProcess::BuiltServer("tds/tds-test-server"),
            std::vector<std::string>{"--data", sqlData_.Path(), "--login", "sa:" + sqlPassword_, "--port",
                                     std::to_string(port)});
    }

    /// Runs a script (batches split at "GO" lines) as "sa" on a database of
    /// the SQL Server stand-in, which creates the database when it is new.
    /// Logs `connection` on to `database` as "sa".
    void Connect(TUniConnection& connection, const std::string& database) const {
        connection.Server = "127.0.0.1";
        connection.Port = tds_->Port();
        connection.Database = database;
        connection.Username = "sa";
        connection.Password = sqlPassword_;
        connection.Connect();
    }

    void RunSql(const std::string& database, const std::string& script) const {
        TUniConnection connection;
        Connect(connection, database);
        TUniScript runner(connection);
        runner.SQL = script;
        runner.Execute();
    }

    /// Moves the lease of a run on `collection` into the past, as if its time
    /// had run out: a run killed in the middle could not give it back.
    void ExpireLease(const std::string& database, const std::string& collection) const {
        TMongoClient client({"127.0.0.1", mongo_->Port(), database, "", ""});
        TBsonDocument update = TBsonDocument::FromJson(
            "{\"update\": \"" + std::string(TTargetLease::kCollection) + "\", \"updates\": [{\"q\": {\"_id\": \"" +
            collection + "\"}, \"u\": {\"$set\": {\"expires\": {\"$date\": {\"$numberLong\": \"0\"}}}}}]}");
        ASSERT_EQ(client.RunCommand(update).GetInt64("n"), 1) << "the lease is there";
    }

    /// The rows of a query as text, NULL as none.
    std::vector<std::vector<std::optional<std::string>>> QueryRows(const std::string& database,
                                                                   const std::string& sql) const {
        TUniConnection connection;
        Connect(connection, database);
        TUniQuery query(connection);
        query.SQL = sql;
        query.Open();
        std::vector<std::vector<std::optional<std::string>>> rows;
        for (; query.Active() && !query.Eof(); query.Next()) {
            std::vector<std::optional<std::string>> row;
            for (int i = 0; i < query.FieldCount(); ++i) {
                if (query.IsNull(i)) {
                    row.emplace_back();
                } else {
                    row.emplace_back(std::string(query.AsText(i)));
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    /// The parameters of a command-line run that log on to both servers: as
    /// "sa" to `sqlDatabase`, and to `mongoDatabase`.
    std::vector<std::string> LogonParams(const std::string& sqlDatabase, const std::string& mongoDatabase) const {
        return {"mssql_server=127.0.0.1",
                "mssql_port=" + std::to_string(tds_->Port()),
                "mssql_database=" + sqlDatabase,
                "mssql_username=sa",
                "mssql_password=" + sqlPassword_,
                "mssql_auth=server",
                "mongo_host=127.0.0.1",
                "mongo_port=" + std::to_string(mongo_->Port()),
                "mongo_database=" + mongoDatabase};
    }

    /// The documents of a collection in the order they were written.
    std::vector<TBsonDocument> Documents(const std::string& database, const std::string& collection) const {
        TMongoClient client({"127.0.0.1", mongo_->Port(), database, "", ""});
        TMongoQuery query(client, collection, TBsonDocument(), TBsonDocument());
        std::vector<TBsonDocument> documents;
        TBsonDocument document;
        while (query.Next(document)) documents.push_back(document.Clone());
        return documents;
    }

    /// Runs a MongoDB command given as extended JSON, as another client would.
    void RunCommand(const std::string& database, const std::string& json) const {
        TMongoClient client({"127.0.0.1", mongo_->Port(), database, "", ""});
        client.RunCommand(TBsonDocument::FromJson(json));
    }

    std::int64_t Count(const std::string& database, const std::string& collection) const {
        TMongoClient client({"127.0.0.1", mongo_->Port(), database, "", ""});
        TBsonDocument command;
        command.AppendUtf8("count", collection);
        return client.RunCommand(command).GetInt64("n");
    }

    /// Waits (up to about 12 s) until the collection holds at least
    /// `documents`: a run is under way.
    void AwaitDocuments(const std::string& database, const std::string& collection,
                        std::int64_t documents) const {
        for (int i = 0; i < 600; ++i) {
            try {
                if (Count(database, collection) >= documents) return;
            } catch (const std::exception&) {
                // The collection is not there yet.
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    std::string sqlPassword_;
    std::vector<std::string> mongoArguments_;
    TempDir sqlData_;
    std::unique_ptr<testing::TestServerProcess> tds_;
    std::unique_ptr<testing::TestServerProcess> mongo_;
};

/// Holds a process stopped (SIGSTOP) until `Resume` or the end of the
/// object: it keeps what it holds (locks, connections) and answers nothing,
/// as a hung process does.
class PausedProcess {
public:
    explicit PausedProcess(pid_t pid) : pid_(pid) { ::kill(pid_, SIGSTOP); }
    ~PausedProcess() { Resume(); }
    PausedProcess(const PausedProcess&) = delete;
    PausedProcess& operator=(const PausedProcess&) = delete;

    void Resume() {
        if (pid_ > 0) ::kill(pid_, SIGCONT);
        pid_ = -1;
    }

private:
    pid_t pid_;
};

/// Where a "Replace" run loads a collection until it has verified.
inline std::string StagingOf(const std::string& collection) { return "stilbrook.staging." + collection; }

/// Ten digits in dbo.D, from which the tests make tables of any size.
inline constexpr const char* kDigitsSql = "create table dbo.D (i int)\n"
                                          "insert into dbo.D values (0),(1),(2),(3),(4),(5),(6),(7),(8),(9)\n";

/// A table of `rows` rows (id, v) made from the digits; its rows are wide
/// enough that the result does not fit in the sockets' buffers. When
/// `rejects` is set, the rows whose id is 1 more than a multiple of 10000
/// hold `{not json}`, which MongoDB cannot take.
inline std::string BigTableSql(const std::string& name, int rows, bool rejects = false) {
    std::string id = "a.i*100000+b.i*10000+c.i*1000+d.i*100+e.i*10+f.i";
    std::string wide = "'" + std::string(250, 'v') + "'";
    std::string value =
        rejects ? "case when c.i*1000+d.i*100+e.i*10+f.i = 0 then '{not json}' else " + wide + " end" : wide;
    return "create table dbo." + name + " (id int, v varchar(300))\n"
           "insert into dbo." + name + " select " + id + "+1, " + value +
           " from dbo.D a, dbo.D b, dbo.D c, dbo.D d, dbo.D e, dbo.D f where " + id + " < " + std::to_string(rows);
}

/// A MongoDB database of its own for the running test: the prefix and the
/// test's name (letters and digits, the rest "_"), kept within MongoDB's 63
/// bytes by a hash of the name.
inline std::string TestDatabaseName(const std::string& prefix) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    std::string database = prefix + name;
    if (database.size() <= 63) return database;
    std::string hash = std::to_string(std::hash<std::string>{}(name) % 1000000007u);
    return database.substr(0, 62 - hash.size()) + "_" + hash;
}

/// Why a private mount namespace cannot be made here; empty when it can.
/// The tests run as root, which writes through any file mode: only a mount
/// of its own can refuse it, and only a small mount of its own fills up.
inline std::string PrivateMountTrouble() {
    static const std::string trouble = [] {
        std::string unshare;
        for (const char* path : {"/usr/bin/unshare", "/bin/unshare"}) {
            if (std::filesystem::exists(path)) unshare = path;
        }
        if (unshare.empty()) return std::string("unshare is not installed");
        TempDir dir;
        auto probe = RunProcess(unshare, {"-rm", "sh", "-c", "mount -t tmpfs tmpfs \"$1\"", "sh", dir.Path()});
        if (probe.ExitCode == 0) return std::string();
        return "unshare -rm with a tmpfs mount failed: " + probe.Stderr;
    }();
    return trouble;
}

}  // namespace stilbrook::test
