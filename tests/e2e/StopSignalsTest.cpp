/*
 * Sends stop signals to the real executable in the middle of a load, and in one test closes the
 * pipe its report goes to. Each test starts its own servers with a large table, Big, and a small
 * one, Small. For the signal tests RunSignalled waits until rows have reached the staging
 * collection before it signals, so the run is known to be loading. The checks then compare the
 * exit code, the counts in the log, the saved rejected rows and the target collection.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include "E2eServers.h"
#include "sqlserver/SqlServerRegistration.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

/// Signals a command-line run gets from cron's `timeout`, Ctrl+C, a closed
/// terminal or a closed pipe, sent to the real executable while it loads.
class StopSignalsTest : public ::testing::Test {
protected:
    static constexpr const char* kSqlPassword = "signals-secret";

    static void SetUpTestSuite() { RegisterSqlServerClasses(); }

    void SetUp() override {
        servers_ = std::make_unique<test::E2eServers>(kSqlPassword);
        // Rows 1, 10001, 20001, ... of Big hold text MongoDB cannot take.
        servers_->RunSql("Rows", std::string(test::kDigitsSql) + test::BigTableSql("Big", 100000, true) + "\n" +
                                     test::BigTableSql("Small", 300));
    }

    void TearDown() override { servers_.reset(); }

    std::string Session(const std::string& name, const std::string& convertLines) {
        std::string path = dirs_.File(name);
        // The caller's lines must end in a line break, because LoadType follows them directly.
        // Fifty allowed errors leave room for the ten bad rows of Big (1, 10001, up to 90001), so
        // a run ends because of the signal and not because of rejections.
        std::ofstream(path) << "[Convert]\n" << convertLines << "LoadType=Replace\nLoadRowsType=All\nErrorsToAllow=50\n";
        return path;
    }

    std::string BigSession() {
        return Session("big.uld", "ConvertType=TableToMongoCollection\nSourceSchema=dbo\nSourceTable=Big\n"
                                  "Collection=big\nDestFields=id|v\n");
    }

    std::vector<std::string> Arguments(const std::string& session, bool logFile) const {
        std::vector<std::string> arguments{"session=" + session};
        // Without a log file the report goes to standard output, which the closed pipe test relies
        // on.
        if (logFile) arguments.push_back("logfile=" + Log());
        for (const auto& param : servers_->LogonParams("Rows", "rows")) arguments.push_back(param);
        return arguments;
    }

    /// Runs the big session and sends `signals` once it has loaded some rows.
    test::ProcessResult RunSignalled(const std::vector<int>& signals) {
        return test::RunProcessWatching(STILBROOK_BINARY, Arguments(BigSession(), true), dirs_.Environment(),
                                        [&](pid_t run) {
                                            servers_->AwaitDocuments("rows", test::StagingOf("big"), 3000);
                                            // Several signals go out back to back, with no wait
                                            // for the run to react to the first.
                                            for (int signal : signals) kill(run, signal);
                                        });
    }

    std::string Log() const { return dirs_.File("run.log"); }
    std::string LogText() const { return test::FileText(Log()); }

    std::string BadFile() const { return dirs_.Home() + "/Documents/Stilbrook/Rows.dbo.Big_bad.csv"; }

    test::IsolatedUserDirs dirs_;
    std::unique_ptr<test::E2eServers> servers_;
};

TEST_F(StopSignalsTest, EachStopSignalEndsTheRunAsStopDoesAndFailsIt) {
    // The three rounds share one pair of servers. That works because a stopped Replace leaves
    // "big" empty, so each round starts from the same state.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        std::string name = signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP";
        SCOPED_TRACE(name);
        // Without this a log left from the round before could satisfy the checks of this one.
        std::filesystem::remove(Log());
        auto result = RunSignalled({signal});
        std::string log = LogText();
        EXPECT_EQ(result.ExitCode, 1) << log;
        std::smatch match;
        ASSERT_TRUE(std::regex_search(log, match, std::regex("Stopped by " + name +
                                                             R"( after (\d+) rows read, (\d+) written, (\d+) rejected)")))
            << log;
        std::int64_t read = std::stoll(match[1]), written = std::stoll(match[2]), rejected = std::stoll(match[3]);
        // The signal is sent only after 3000 documents were seen in staging, so at least as many
        // rows must have been read.
        EXPECT_GE(read, 3000);
        EXPECT_LT(read, 100000) << "the run stopped before its end";
        EXPECT_EQ(read, written + rejected) << "the row in hand and the batch in flight were settled";
        EXPECT_NE(log.find("Verified: " + std::to_string(read) + " rows read"), std::string::npos) << log;
        EXPECT_NE(log.find("Total Convert Records"), std::string::npos) << "the summary follows";
        EXPECT_EQ(servers_->Count("rows", "big"), 0) << "a stopped Replace leaves the collection as it was";
        // The rejected rows read before the stop are saved, one line each.
        std::string bad = test::FileText(BadFile());
        std::int64_t saved = 0;
        // Each bad row holds this text once, so counting its occurrences counts the saved rows.
        // The rounds use the same file name, so the equality also demands that no rows of an
        // earlier round remain in it.
        for (auto at = bad.find("{not json}"); at != std::string::npos; at = bad.find("{not json}", at + 1)) ++saved;
        EXPECT_EQ(saved, rejected);
    }
}

TEST_F(StopSignalsTest, ASecondSignalEndsTheRunAtOnce) {
    auto result = RunSignalled({SIGTERM, SIGINT});
    // A run that handles its signal ends with 1, as in the test above; -1 is the result for a
    // process that a signal killed.
    EXPECT_EQ(result.ExitCode, -1) << "ended by the signal itself\n" << LogText();
    EXPECT_EQ(servers_->Count("rows", "big"), 0) << "the collection was never touched";
}

TEST_F(StopSignalsTest, AReportToAClosedPipeGoesOnToStandardErrorAndTheRunEnds) {
    std::string session = Session("all.ula", "ConvertType=TableSetToMongoCollectionSet\nSourceSchema=dbo\n"
                                             "SelectedItems=Small,D\nSourceTable=Small\n"
                                             "CollectionMaps=-1;Small;small|-1;D;digits\nFieldsMaps=\n");
    // head reads one line and goes: every later write to the pipe fails.
    std::vector<std::string> arguments{"-c", "\"$0\" \"$@\" | head -1; echo \"status=${PIPESTATUS[0]}\" >&2",
                                       STILBROOK_BINARY};
    // Bash takes the first argument after the script as $0, here the executable, and the rest as
    // "$@", so paths and passwords need no quoting. PIPESTATUS[0] gives the executable's exit
    // status, where $? would give that of head.
    for (const auto& argument : Arguments(session, false)) arguments.push_back(argument);
    auto result = test::RunProcess("/bin/bash", arguments, dirs_.Environment());
    // The status is 1 although both tables are loaded in full, as the counts below show: a report
    // that did not reach its stream is enough to fail the run.
    EXPECT_NE(result.Stderr.find("status=1"), std::string::npos) << "the report was not whole\n" << result.Stderr;
    EXPECT_NE(result.Stderr.find("The report cannot be written to its stream (Broken pipe); the rest of it "
                                 "follows here."),
              std::string::npos)
        << result.Stderr;
    EXPECT_NE(result.Stderr.find("Succeeded 2 tables"), std::string::npos) << result.Stderr;
    EXPECT_EQ(servers_->Count("rows", "small"), 300);
    EXPECT_EQ(servers_->Count("rows", "digits"), 10);
}

}  // namespace
}  // namespace stilbrook
