#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "E2eServers.h"
#include "app/ShellText.h"
#include "sqlserver/SqlServerRegistration.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

/// The progress line of a command-line run: on a terminal it is drawn; in a
/// pipe and in the log file it never is.
class ProgressTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterSqlServerClasses(); }

    void SetUp() override {
        // Each reply of MongoDB takes a while, so the run lasts long enough
        // to draw its line.
        servers_ = std::make_unique<test::E2eServers>("progress-secret",
                                                      std::vector<std::string>{"--latency-ms", "10"});
        servers_->RunSql("Rows", std::string(test::kDigitsSql) + test::BigTableSql("Big", 10000));
        std::filesystem::create_directories(dirs_.DataHome() + "/Stilbrook");
        std::ofstream(dirs_.DataHome() + "/Stilbrook/config.ini") << "[Convert]\nMongoBatchSize=100\n";
        std::ofstream(Session()) << "[Convert]\nConvertType=TableToMongoCollection\nSourceType=Table\n"
                                    "DestType=MongoCollection\nSourceSchema=dbo\nSourceTable=Big\nCollection=big\n"
                                    "LoadType=Replace\nDestFields=id|v\nLoadRowsType=All\n";
    }

    void TearDown() override { servers_.reset(); }

    std::string Session() const { return dirs_.File("big.uld"); }
    /// The user's folders, and batches of 100 whatever the suite's repeat
    /// asks for: the run's length is what this test needs of it.
    std::vector<std::pair<std::string, std::string>> Environment() const {
        auto environment = dirs_.Environment();
        environment.emplace_back("STILBROOK_MONGO_BATCH_SIZE", "100");
        return environment;
    }

    std::vector<std::string> Arguments() const {
        std::vector<std::string> arguments{"session=" + Session(), "logfile=" + dirs_.File("run.log")};
        for (const auto& param : servers_->LogonParams("Rows", "rows")) arguments.push_back(param);
        return arguments;
    }

    test::IsolatedUserDirs dirs_;
    std::unique_ptr<test::E2eServers> servers_;
};

TEST_F(ProgressTest, ATerminalSeesTheLineAndAPipeOrTheLogNever) {
    // script(1) gives the run a pseudo-terminal and copies what it shows.
    std::string command = ShellQuote(STILBROOK_BINARY);
    for (const auto& argument : Arguments()) command += " " + ShellQuote(argument);
    auto shown = test::RunProcessWatching("/usr/bin/script", {"-qec", command, "/dev/null"}, Environment(),
                                          [](pid_t) {});
    ASSERT_EQ(shown.ExitCode, 0) << shown.Stdout;
    EXPECT_NE(shown.Stdout.find("Table: dbo.Big: "), std::string::npos) << shown.Stdout;
    EXPECT_NE(shown.Stdout.find(" of 10000 rows ("), std::string::npos) << shown.Stdout;
    EXPECT_NE(shown.Stdout.find(" rows/s"), std::string::npos) << shown.Stdout;
    EXPECT_NE(shown.Stdout.rfind("\r\033[K"), std::string::npos) << "the line is taken away";
    EXPECT_EQ(test::FileText(dirs_.File("run.log")).find("rows/s"), std::string::npos) << "never in the log";

    auto piped = test::RunProcessWatching(STILBROOK_BINARY, Arguments(), Environment(), [](pid_t) {});
    ASSERT_EQ(piped.ExitCode, 0) << piped.Stderr;
    EXPECT_EQ(piped.Stderr.find("rows/s"), std::string::npos) << piped.Stderr;
    EXPECT_EQ(piped.Stderr.find("\033["), std::string::npos) << piped.Stderr;

    std::vector<std::string> off = Arguments();
    off.push_back("progress=0");
    command = ShellQuote(STILBROOK_BINARY);
    for (const auto& argument : off) command += " " + ShellQuote(argument);
    shown = test::RunProcessWatching("/usr/bin/script", {"-qec", command, "/dev/null"}, Environment(),
                                     [](pid_t) {});
    ASSERT_EQ(shown.ExitCode, 0) << shown.Stdout;
    EXPECT_EQ(shown.Stdout.find("rows/s"), std::string::npos) << shown.Stdout;
}

}  // namespace
}  // namespace stilbrook
