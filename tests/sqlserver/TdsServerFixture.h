#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestServerProcess.h"
#include "sqlserver/SqlServerRegistration.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniScript.h"
#include "support/TempDir.h"

namespace stilbrook::test {

/// One tds-test-server (SQLite-backed, login sa/secret) shared by the tests
/// of a suite; each test gets its own database so they do not see each other.
class TdsServerFixture : public ::testing::Test {
protected:
    static constexpr const char* kUser = "sa";
    static constexpr const char* kPassword = "secret";

    static void SetUpTestSuite() {
        RegisterSqlServerClasses();
        dataDir_ = new TempDir();
        server_ = new stilbrook::testing::TestServerProcess(
            stilbrook::testing::TestServerProcess::BuiltServer("tds/tds-test-server"),
            {"--data", dataDir_->Path(), "--login", std::string(kUser) + ":" + kPassword});
    }

    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        delete dataDir_;
        dataDir_ = nullptr;
    }

    static int Port() { return server_->Port(); }
    static const std::string& DataDir() { return dataDir_->Path(); }

    /// A database named after the running test, created on first logon.
    static std::string TestDatabase() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    }

    static std::unique_ptr<TUniConnection> Connect(const std::string& database) {
        auto connection = std::make_unique<TUniConnection>();
        connection->Server = "127.0.0.1";
        connection->Port = Port();
        connection->Database = database;
        connection->Username = kUser;
        connection->Password = kPassword;
        connection->Connect();
        return connection;
    }

    /// The test's database, connected.
    TUniConnection& Db() {
        if (!db_) db_ = Connect(TestDatabase());
        return *db_;
    }

    /// Runs a script of batches, failing the test on an error.
    void Run(const std::string& script) {
        TUniScript runner(Db());
        runner.SQL = script;
        runner.Execute();
    }

private:
    static inline TempDir* dataDir_ = nullptr;
    static inline stilbrook::testing::TestServerProcess* server_ = nullptr;
    std::unique_ptr<TUniConnection> db_;
};

}  // namespace stilbrook::test
