#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestServerProcess.h"
#include "sqlserver/UniConnection.h"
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
        : sqlPassword_(std::move(sqlPassword)) {
        using testing::TestServerProcess;
        tds_ = std::make_unique<TestServerProcess>(
            TestServerProcess::BuiltServer("tds/tds-test-server"),
            std::vector<std::string>{"--data", sqlData_.Path(), "--login", "sa:" + sqlPassword_});
        mongo_ = std::make_unique<TestServerProcess>(TestServerProcess::BuiltServer("mongo/mongo-test-server"),
                                                     mongoArguments);
    }

    testing::TestServerProcess& Sql() const { return *tds_; }
    testing::TestServerProcess& Mongo() const { return *mongo_; }

    /// Runs a script (batches split at "GO" lines) as "sa" on a database of
    /// the SQL Server stand-in, which creates the database when it is new.
    void RunSql(const std::string& database, const std::string& script) const {
        TUniConnection connection;
        connection.Server = "127.0.0.1";
        connection.Port = tds_->Port();
        connection.Database = database;
        connection.Username = "sa";
        connection.Password = sqlPassword_;
        connection.Connect();
        TUniScript runner(connection);
        runner.SQL = script;
        runner.Execute();
    }

private:
    std::string sqlPassword_;
    TempDir sqlData_;
    std::unique_ptr<testing::TestServerProcess> tds_;
    std::unique_ptr<testing::TestServerProcess> mongo_;
};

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
