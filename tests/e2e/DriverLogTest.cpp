/*
 * Makes a MongoDB logon fail on purpose, with a known user name and a wrong password, and checks
 * where the failure is reported. One test runs the built program as a child process and looks at
 * its exit code, its two output streams and its log file. The other builds a TMongoClient inside
 * the test process and reads the debug log kept there. Both share servers started once for the
 * suite, while each test has user folders of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "E2eServers.h"
#include "TestServerProcess.h"
#include "log/DebugHelper.h"
#include "mongo/MongoClient.h"
#include "platform/Exceptions.h"
#include "sqlserver/SqlServerRegistration.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"

namespace stilbrook {
namespace {

constexpr const char* kSqlPassword = "e2e-secret";
constexpr const char* kMongoLogin = "loader:s3cret";

/// The SQL Server stand-in for the source logon, and a MongoDB stand-in that
/// wants a login, so that a wrong password fails the target logon. libmongoc
/// notes such a failure on its own (one line per mechanism tried).
class DriverLogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterSqlServerClasses();
        servers_ = std::make_unique<test::E2eServers>(kSqlPassword);
        servers_->RunSql("DriverLog", "SELECT 1");
        mongo_ = std::make_unique<testing::TestServerProcess>(
            testing::TestServerProcess::BuiltServer("mongo/mongo-test-server"),
            std::vector<std::string>{"--auth", kMongoLogin});
    }
    static void TearDownTestSuite() {
        mongo_.reset();
        servers_.reset();
    }

    std::vector<std::string> Arguments(const std::string& session, const std::string& log) const {
        return {"session=" + session, "logfile=" + log, "mssql_server=127.0.0.1",
                "mssql_port=" + std::to_string(servers_->Sql().Port()), "mssql_database=DriverLog",
                "mssql_username=sa", std::string("mssql_password=") + kSqlPassword, "mssql_auth=server",
                "mongo_host=127.0.0.1", "mongo_port=" + std::to_string(mongo_->Port()), "mongo_database=x",
                "mongo_username=loader", "mongo_password=wrong"};
    }

    std::string Session() {
        std::string target = dirs_.File("customers.uld");
        // The run gets a copy, so the example in the source tree stays as it is. copy_file throws
        // when the target exists, so call this once per test.
        std::filesystem::copy_file(std::string(STILBROOK_SOURCE_DIR) + "/examples/sessions/customers.uld", target);
        return target;
    }

    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    test::IsolatedUserDirs dirs_;
    static inline std::unique_ptr<test::E2eServers> servers_;
    static inline std::unique_ptr<testing::TestServerProcess> mongo_;
};

TEST_F(DriverLogTest, AFailedMongoLogonLeavesStandardOutputAndErrorEmpty) {
    const std::string log = dirs_.File("run.log");
    const auto result = test::RunProcess(STILBROOK_BINARY, Arguments(Session(), log),
                                         dirs_.Environment());
    EXPECT_EQ(result.ExitCode, 1) << ReadAll(log);
    EXPECT_EQ(result.Stdout, "");
    EXPECT_EQ(result.Stderr, "");
    EXPECT_NE(ReadAll(log).find("[error]\tCan not via cmd login database x. MongoWire: failed to authenticate as "
                                "\"loader\": Authentication failed."),
              std::string::npos)
        << ReadAll(log);
}

TEST_F(DriverLogTest, TheDriversOwnLinesGoToTheDebugLog) {
    // The debug log belongs to the whole process; without this, lines from an earlier logon could
    // satisfy the search below.
    TDebugHelper::ClearLog();
    EXPECT_THROW(TMongoClient({"127.0.0.1", mongo_->Port(), "x", "loader", "wrong"}), EStilbrook);
    const std::string debugLog = TDebugHelper::GetLogText();
    EXPECT_NE(debugLog.find("MongoWire: driver DEBUG [cluster] Authentication failed"), std::string::npos)
        << debugLog;
}

}  // namespace
}  // namespace stilbrook
