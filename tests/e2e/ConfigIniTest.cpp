/*
 * Writes different config.ini files, runs the same small table session with each and checks how
 * the settings act. Run replaces the configuration, starts the executable and keeps the log text
 * in report_, which the tests read together with the returned exit status and error output. One
 * test follows the ODBC settings up to the logon; the other feeds in unusable values and expects
 * one warning per value, with the run still succeeding. The source table has two rows, so a good
 * run reports two read and two written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "E2eServers.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

/// config.ini as a command-line run reads it: the SQL Server driver
/// settings reach the logon, and a value that cannot be taken as written is
/// named, with the value used instead, rather than silently replaced.
class ConfigIniTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        servers_ = std::make_unique<test::E2eServers>("config-secret");
        servers_->RunSql("Config", "create table dbo.T (id int, v varchar(20))\n"
                                   "insert into dbo.T values (1, 'a'), (2, 'b')\n");
    }
    static void TearDownTestSuite() { servers_.reset(); }

    void SetUp() override {
        session_ = dirs_.File("t.uld");
        // LoadType=Replace lets the cases of a test load the same collection again and again
        // without rows of an earlier case adding up.
        std::ofstream(session_) << "[Convert]\nConvertType=TableToMongoCollection\nSourceType=Table\n"
                                   "DestType=MongoCollection\nSourceSchema=dbo\nSourceTable=T\nCollection=t\n"
                                   "LoadType=Replace\nDestFields=id|v\nLoadRowsType=All\nErrorsToAllow=50\n";
        // The output stream in Run does not create folders, so the one for config.ini has to exist
        // beforehand.
        std::filesystem::create_directories(dirs_.DataHome() + "/Stilbrook");
    }

    std::string ConfigFile() const { return dirs_.DataHome() + "/Stilbrook/config.ini"; }

    test::ProcessResult Run(const std::string& config) {
        std::ofstream(ConfigFile(), std::ios::trunc) << config;
        std::string log = dirs_.File("run.log");
        // The log path is the same for every call; without the removal, a warning or proof from an
        // earlier case could be found again.
        std::filesystem::remove(log);
        std::vector<std::string> arguments{"session=" + session_, "logfile=" + log};
        for (const auto& param : servers_->LogonParams("Config", "config")) arguments.push_back(param);
        auto result = test::RunProcess(STILBROOK_BINARY, arguments, dirs_.Environment());
        // Kept in a member because the result of the process holds just its exit status and
        // output. Each call overwrites it, so checks must come before the next Run.
        report_ = test::FileText(log);
        return result;
    }

    static std::size_t Occurrences(const std::string& text, const std::string& part) {
        std::size_t count = 0;
        // Continues behind each match; an empty part would keep the loop at one position forever.
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
        return count;
    }

    test::IsolatedUserDirs dirs_;
    std::string session_;
    std::string report_;
    static inline std::unique_ptr<test::E2eServers> servers_;
};

TEST_F(ConfigIniTest, TheDriverSettingsReachTheLogonAndADriverThatCannotBeLoadedIsNamed) {
    // A configuration, the exit status it leads to and a piece of text the log must contain.
    struct Case {
        std::string config;
        int exitCode;
        std::string line;
    };
    const std::string cannotLoad = "[error]\tCan not via cmd login database Config. The ODBC driver ";
    // A driver can be given as a library path or as a registered name, and both must be repeated
    // in the message together with the setting they came from. The last case shows that valid
    // settings lead to a full run, so the failures above it come from the values.
    const Case cases[] = {
        {"[MsSql]\nOdbcDriver=/nonexistent/libnothing.so\n", 1,
         cannotLoad + "\"/nonexistent/libnothing.so\" ([MsSql] OdbcDriver in config.ini) cannot be loaded: "},
        {"[MsSql]\nOdbcDriver=No Such Driver\n", 1,
         cannotLoad + "\"No Such Driver\" ([MsSql] OdbcDriver in config.ini) cannot be loaded: "},
        // A protocol the server does not speak: the attributes were used.
        {"[MsSql]\nOdbcAttributes=TDS_Version=5.0\n", 1, "[error]\tCan not via cmd login database Config. "},
        {"[MsSql]\nOdbcDriver=FreeTDS\nOdbcAttributes=TDS_Version=7.4\nLoginTimeout=5\n", 0,
         "Verified: 2 rows read, 2 written, 0 rejected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        auto result = Run(c.config);
        EXPECT_EQ(result.ExitCode, c.exitCode) << report_ << result.Stderr;
        EXPECT_NE(report_.find(c.line), std::string::npos) << report_;
        // A failed logon has to stop the run before any item is proven.
        if (c.exitCode != 0) {
            EXPECT_EQ(report_.find("Verified"), std::string::npos) << "no item ran";
        }
    }
}

TEST_F(ConfigIniTest, ValuesThatCannotBeTakenAreNamedOnceOnStandardErrorAndInTheLog) {
    struct Case {
        std::string config;
        std::string warning;
    };
    // A number outside its range is moved to the nearest bound, so WriteRetries=-5 becomes 0 and
    // MongoBatchSize=0 becomes 1. Text that cannot be read as a number or a known word falls back
    // to the default instead: "abc" gives 1000 and "foo" gives Auto.
    const Case cases[] = {
        {"[Convert]\nMongoBatchSize=0\n", "[Convert] MongoBatchSize=0 is out of range (1 to 100000); 1 is used"},
        {"[Convert]\nMongoBatchSize=-1\n", "[Convert] MongoBatchSize=-1 is out of range (1 to 100000); 1 is used"},
        {"[Convert]\nMongoBatchSize=abc\n", "[Convert] MongoBatchSize=abc is not a whole number; 1000 is used"},
        {"[Convert]\nDecimalAs=foo\n", "[Convert] DecimalAs=foo is not Auto, Double or Decimal128; Auto is used"},
        {"[Convert]\nWriteRetries=-5\n", "[Convert] WriteRetries=-5 is out of range (0 to 100); 0 is used"},
        {"[MsSql]\nLoginTimeout=0\n", "[MsSql] LoginTimeout=0 is out of range (1 to 3600); 1 is used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        auto result = Run(c.config);
        EXPECT_EQ(result.ExitCode, 0) << report_ << result.Stderr;
        EXPECT_NE(report_.find("Verified: 2 rows read, 2 written, 0 rejected"), std::string::npos) << report_;
        std::string warning = ConfigFile() + ": " + c.warning;
        // Comparing the whole stream, not searching in it, also proves that the warning is printed
        // once and nothing else is.
        EXPECT_EQ(result.Stderr, "stilbrook: " + warning + "\n");
        EXPECT_EQ(Occurrences(report_, "[warn]\t" + warning + "\r\n"), 1u) << report_;
    }

    // Values as the documented sample writes them, a comment behind each.
    auto result = Run("[DBRead]\nReadBuffer=50                 ; rows fetched per round trip\n"
                      "[DBImport]\nDefaultFieldType=             ; default column type of new tables\n"
                      "[Convert]\nMongoBatchSize=1000           ; documents per insert\n"
                      "DecimalAs=Auto                ; Auto, Double or Decimal128\n"
                      "[MsSql]\nOdbcAttributes=TDS_Version=7.4;ClientCharset=UTF-8\n"
                      "LoginTimeout=15               ; seconds a logon waits\n");
    EXPECT_EQ(result.ExitCode, 0) << report_;
    EXPECT_EQ(result.Stderr, "");
    EXPECT_EQ(report_.find("[warn]"), std::string::npos) << report_;
}

}  // namespace
}  // namespace stilbrook
