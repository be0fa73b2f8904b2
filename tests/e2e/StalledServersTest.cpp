#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

#include "E2eServers.h"
#include "sqlserver/SqlServerRegistration.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

/// Servers that stop answering in the middle of a run: the run must not wait
/// for ever, must give up within the time-outs it was given, and must say
/// what became of every row.
class StalledServersTest : public ::testing::Test {
protected:
    static constexpr const char* kSqlPassword = "stalled-secret";

    static void SetUpTestSuite() { RegisterSqlServerClasses(); }

    void SetUp() override {
        // A new pair for each test, because the tests pause these processes and one replaces them
        // with a slower pair.
        servers_ = std::make_unique<test::E2eServers>(kSqlPassword);
        // Long enough to be caught loading.
        servers_->RunSql("Rows", std::string(test::kDigitsSql) + test::BigTableSql("Mid", 30000));
        // An output stream does not create directories; without this one Config would write
        // nothing and report no error.
        std::filesystem::create_directories(dirs_.DataHome() + "/Stilbrook");
    }

    void TearDown() override { servers_.reset(); }

    void Config(const std::string& text) {
        // Each call replaces the whole file, so the text must carry its own section headers and
        // every setting the test needs.
        std::ofstream(dirs_.DataHome() + "/Stilbrook/config.ini", std::ios::trunc) << text;
    }

    test::ProcessResult Run(const std::function<void()>& whileRunning = {}, const std::string& table = "Mid") {
        std::string session = dirs_.File("big.uld");
        // The temporary stream closes at the end of this statement, so the session file is
        // complete before the process starts.
        std::ofstream(session) << "[Convert]\nConvertType=TableToMongoCollection\nSourceSchema=dbo\nSourceTable=" << table
                               << "\n"
                                  "Collection=big\nLoadType=Replace\nDestFields=id|v\nLoadRowsType=All\nErrorsToAllow=0\n";
        std::vector<std::string> arguments{"session=" + session, "logfile=" + Log()};
        for (const auto& param : servers_->LogonParams("Rows", "rows")) arguments.push_back(param);
        return test::RunProcessWhile(STILBROOK_BINARY, arguments, dirs_.Environment(), whileRunning);
    }

    // Returns once 3000 documents, a tenth of the table, are in the staging collection. Rows
    // gather there first, which is why the tests can expect "big" itself to stay empty after a
    // failure.
    void AwaitLoading() const { servers_->AwaitDocuments("rows", test::StagingOf("big"), 3000); }

    std::string Log() const { return dirs_.File("run.log"); }
    std::string LogText() const { return test::FileText(Log()); }
    bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }

    /// The counts of "Item failed after R rows read, W written, B rejected".
    std::vector<std::int64_t> FailureCounts() const {
        std::smatch match;
        // The match refers to characters inside this string, so it has to be a named variable that
        // lives as long as the match; searching a temporary would not compile.
        std::string text = LogText();
        if (!std::regex_search(text, match, std::regex(R"(Item failed after (\d+) rows read, (\d+) written, (\d+) rejected)"))) {
            // An empty list means the log has no such line. Callers must check the size before
            // they use an index.
            return {};
        }
        return {std::stoll(match[1]), std::stoll(match[2]), std::stoll(match[3])};
    }

    test::IsolatedUserDirs dirs_;
    std::unique_ptr<test::E2eServers> servers_;
};

TEST_F(StalledServersTest, ASqlServerThatStopsAnsweringFailsTheItemAfterTheQueryTimeout) {
    // Far more than loopback's socket buffers hold (some megabytes): a
    // frozen server leaves the reader rows it cannot have had yet.
    servers_->RunSql("Rows", test::BigTableSql("Huge", 150000));
    Config("[MsSql]\nQueryTimeout=2\n");
    std::unique_ptr<test::PausedProcess> frozen;
    auto result = Run(
        [&] {
            AwaitLoading();
            frozen = std::make_unique<test::PausedProcess>(servers_->Sql().Pid());
        },
        "Huge");
    frozen.reset();
    EXPECT_EQ(result.ExitCode, 1) << LogText();
    EXPECT_TRUE(Logged("Read Data Error")) << LogText();
    auto counts = FailureCounts();
    ASSERT_EQ(counts.size(), 3u) << LogText();
    EXPECT_LT(counts[0], 150000) << LogText();
    EXPECT_EQ(counts[0], counts[1]) << "every row read before the silence was written";
    EXPECT_EQ(servers_->Count("rows", "big"), 0) << "the collection is left as it was";
}

TEST_F(StalledServersTest, AQueryTimeoutIsTheServersSilenceNotTheLengthOfTheRead) {
    // The time-out is the reader's: how the writer sends the rows is no
    // part of it, and one slow insert per row would make the run very long.
    if (std::getenv("STILBROOK_MONGO_BATCH_SIZE") != nullptr) GTEST_SKIP() << "a reader's test; batches do not matter";
    // A MongoDB that takes 100 ms over every answer makes the read of the
    // table last seconds, while SQL Server answers every fetch at once.
    servers_ = std::make_unique<test::E2eServers>(kSqlPassword, std::vector<std::string>{"--latency-ms", "100"});
    // The new servers start without the table that SetUp loaded into the old pair, so it has to be
    // created again.
    servers_->RunSql("Rows", std::string(test::kDigitsSql) + test::BigTableSql("Mid", 30000));
    Config("[MsSql]\nQueryTimeout=1\n");
    // The duration is not asserted; it only helps to explain a failure. The proof is that a load
    // with a time-out of one second still ends with exit code 0.
    auto started = std::chrono::steady_clock::now();
    auto result = Run();
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(result.ExitCode, 0) << "took " << seconds << " s\n" << LogText();
    EXPECT_TRUE(Logged("Verified: 30000 rows read, 30000 written, 0 rejected")) << LogText();
}

TEST_F(StalledServersTest, AMongoDbThatStopsAnsweringIsGivenUpOnAfterItsRetriesAndSaysWhatItMayHold) {
    Config("[Convert]\nMongoSocketTimeout=1\nWriteRetries=3\nWriteRetryPauseMs=200\n");
    std::unique_ptr<test::PausedProcess> frozen;
    auto result = Run([&] {
        AwaitLoading();
        frozen = std::make_unique<test::PausedProcess>(servers_->Mongo().Pid());
    });
    // MongoDB must run again before Count below can get an answer.
    frozen.reset();
    std::string log = LogText();
    EXPECT_EQ(result.ExitCode, 1) << log;
    std::string server = "MongoDB at 127.0.0.1:" + std::to_string(servers_->Mongo().Port());
    EXPECT_TRUE(Logged(server + " did not answer (")) << log;
    // The pause of 200 ms from the settings is logged in seconds, and the 3 is WriteRetries.
    EXPECT_TRUE(Logged("); retry 1 of 3 in 0.2 s")) << log;
    EXPECT_TRUE(Logged("Lost the connection to " + server + " after ")) << log;

    std::smatch match;
    // Group 4 is the optional ending as a whole and group 5 the number inside it, so group 5 is
    // unmatched, and taken as 0, when every row had been sent.
    ASSERT_TRUE(std::regex_search(log, match,
                                  std::regex(R"(Item failed after (\d+) rows read, (\d+) written, 0 rejected, (\d+) sent, )"
                                             R"(not acknowledged: MongoDB may hold some of them(; (\d+) not stored)?)")))
        << log;
    std::int64_t read = std::stoll(match[1]), written = std::stoll(match[2]), unknown = std::stoll(match[3]);
    std::int64_t notStored = match[5].matched ? std::stoll(match[5]) : 0;
    // For example, 5000 rows read could split into 3000 written, 1500 sent without an answer and
    // 500 not stored.
    EXPECT_EQ(read, written + unknown + notStored) << "every row read is accounted for";
    // The server kept the staging collection it could not be asked to drop.
    std::int64_t held = servers_->Count("rows", test::StagingOf("big"));
    // Acknowledged rows must be there, while those sent without an answer may or may not be. With
    // 3000 written and 1500 unknown, any count from 3000 to 4500 is right.
    EXPECT_GE(held, written);
    EXPECT_LE(held, written + unknown) << "at most the rows in flight besides those acknowledged";
    EXPECT_EQ(servers_->Count("rows", "big"), 0);
}

TEST_F(StalledServersTest, AMongoDbThatComesBackIsLoggedAndLosesNothing) {
    Config("[Convert]\nMongoSocketTimeout=1\nWriteRetries=5\nWriteRetryPauseMs=500\n");
    auto result = Run([&] {
        AwaitLoading();
        // A local this time: it resumes MongoDB when the callback ends, while the run is still
        // retrying. Three seconds of silence outlast the socket time-out of one second, so at
        // least one attempt has to fail first.
        test::PausedProcess frozen(servers_->Mongo().Pid());
        std::this_thread::sleep_for(std::chrono::seconds(3));
    });
    EXPECT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged(" did not answer (")) << LogText();
    EXPECT_TRUE(Logged(" answered again on retry ")) << LogText();
    EXPECT_TRUE(Logged("Verified: 30000 rows read, 30000 written, 0 rejected")) << LogText();
    // An exact count, so a batch that was sent again after the silence must not have stored its
    // rows twice.
    EXPECT_EQ(servers_->Count("rows", "big"), 30000);
}

}  // namespace
}  // namespace stilbrook
