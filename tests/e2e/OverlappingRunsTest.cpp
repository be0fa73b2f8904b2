/*
 * Starts the built program twice against the same pair of servers and checks what each run reports
 * and leaves behind. The first run gets a callback that waits for its staging collection to fill,
 * finds its pid through /proc, stops it, lets the second run go to its end and then resumes the
 * first. The second run's messages must name that same pid, so the tests assert that it is not 0
 * before they look at the results. Servers and folders are new for each test, which keeps
 * collections and locks of one test out of the next.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "E2eServers.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "sqlserver/SqlServerRegistration.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "platform/HostAddress.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

/// The run of this test that executes the product, found among our children
/// by its program; 0 when none runs.
pid_t RunningProduct() {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string name = entry.path().filename().string();
        // Process folders in /proc are named by their pid, so a name with any other character is
        // no process.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat = test::FileText(entry.path() / "stat");
        // The program name in parentheses may itself hold spaces and parentheses, so the fields
        // are read from after the last one. From "42 (a) b) S 7" this leaves " S 7": the state,
        // then the parent's pid.
        auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        fields >> state >> parent;
        std::string command = test::FileText(entry.path() / "cmdline");
        // The arguments in cmdline are parted by NUL bytes, so c_str() compares the program path
        // alone. The parent check leaves out runs started by other processes. The first match
        // wins, so the answer is clear only while a single run is going.
        if (parent == ::getpid() && command.c_str() == std::string(STILBROOK_BINARY)) return std::stoi(name);
    }
    return 0;
}

/// Two runs of the executable at once, as a cron job that outlasts its
/// interval makes them: a second run into a collection the first is loading
/// must fail before it drops or writes anything, and leave the first run's
/// rejected-rows file alone. The first run is held still while the second
/// runs, so that the two overlap whatever the speed of either.
class OverlappingRunsTest : public ::testing::Test {
protected:
    static constexpr const char* kSqlPassword = "overlap-secret";

    static void SetUpTestSuite() { RegisterSqlServerClasses(); }

    void SetUp() override {
        servers_ = std::make_unique<test::E2eServers>(kSqlPassword);
        // dbo.T gets the ids 1 to 100. The digits table made here is also what BigTable builds its
        // rows from, so it must come first.
        Sql(std::string(test::kDigitsSql) +
            "create table dbo.T (id int, v varchar(20))\n"
            "insert into dbo.T select a.i * 10 + b.i + 1, 'v' from dbo.D a, dbo.D b\n");
    }

    void TearDown() override { servers_.reset(); }

    void Sql(const std::string& script) { servers_->RunSql("Rows", script); }

    void BigTable(const std::string& name, int rows, bool rejects) { Sql(test::BigTableSql(name, rows, rejects)); }

    // `convertLines` must end with a line break, as LoadType follows it directly. Both source
    // tables have the columns id and v, which is why one DestFields line serves every session.
    std::string Session(const std::string& file, const std::string& convertLines) {
        std::string path = dirs_.File(file);
        std::ofstream(path) << "[Convert]\n" << convertLines << "LoadType=Replace\nDestFields=id|v\n"
                            << "LoadRowsType=All\nErrorsToAllow=50\n";
        return path;
    }

    std::string TableSession(const std::string& file, const std::string& table, const std::string& collection) {
        return Session(file, "ConvertType=TableToMongoCollection\nSourceType=Table\nDestType=MongoCollection\n"
                             "SourceSchema=dbo\nSourceTable=" + table + "\nCollection=" + collection + "\n");
    }

    std::string TablesIntoOneSession(const std::string& file, const std::string& tables,
                                     const std::string& collection) {
        return Session(file, "ConvertType=TableSetToMongoCollection\nSourceType=TableSet\nDestType=MongoCollection\n"
                             "SourceSchema=dbo\nSelectedItems=" + tables + "\nCollection=" + collection + "\n");
    }

    test::ProcessResult Run(const std::string& session, const std::string& log,
                            const std::function<void()>& whileRunning = {}) {
        return RunAs(dirs_, "127.0.0.1", session, log, whileRunning);
    }

    /// A run with the folders of `user` (the data folder holds the local
    /// locks), naming the MongoDB host `host`.
    test::ProcessResult RunAs(const test::IsolatedUserDirs& user, const std::string& host,
                              const std::string& session, const std::string& log,
                              const std::function<void()>& whileRunning = {}) {
        // The log goes to this test's folders even when `user` is another one, so LogText finds it
        // in either case.
        std::vector<std::string> arguments{"session=" + session, "logfile=" + dirs_.File(log)};
        for (auto param : servers_->LogonParams("Rows", "rows")) {
            // `param` is a copy, so the host can be swapped here; the port and the database stay
            // the same and the run reaches the same server under another name.
            if (param.rfind("mongo_host=", 0) == 0) param = "mongo_host=" + host;
            arguments.push_back(param);
        }
        return test::RunProcessWhile(STILBROOK_BINARY, arguments, user.Environment(), whileRunning);
    }

    /// Runs `first`; once it has written some documents into `collection`,
    /// holds it still and runs `second` to its end. `firstPid` is the pid of
    /// the first run (0 when it could not be caught running).
    test::ProcessResult Overlap(const std::string& first, const std::string& collection, const std::string& second,
                                test::ProcessResult& secondResult, pid_t& firstPid) {
        return OverlapWith(first, collection, [&] { secondResult = Run(second, "second.log"); }, firstPid);
    }

    /// As `Overlap`, with `second` making the second run.
    test::ProcessResult OverlapWith(const std::string& first, const std::string& collection,
                                    const std::function<void()>& second, pid_t& firstPid) {
        return Run(first, "first.log", [&] {
            // A "Replace" run fills the staging collection first, so the documents are counted
            // there and not in the target. The wait also ends after its time limit without any
            // error; the pid lookup then tells whether there is still a run to stop.
            servers_->AwaitDocuments("rows", test::StagingOf(collection), 3000);
            firstPid = RunningProduct();
            // Without a first run there is no overlap to test: the second run is left out and its
            // result keeps its initial values.
            if (firstPid == 0) return;
            // The pid must be known before `second` starts, as two runs would then match. The
            // first run is resumed when `paused` goes out of scope, even if `second` throws. Until
            // then it can release nothing, so a second run that waited for the lock instead of
            // failing would never end.
            test::PausedProcess paused(firstPid);
            second();
        });
    }

    std::string LogText(const std::string& log) const { return test::FileText(dirs_.File(log)); }

    std::int64_t Count(const std::string& collection) const { return servers_->Count("rows", collection); }

    std::string Busy(const std::string& collection, pid_t holder) const {
        return "Collection \"rows." + collection + "\" on 127.0.0.1:" + std::to_string(servers_->Mongo().Port()) +
               " is being loaded by another run (process " + std::to_string(holder) + ")";
    }

    // Counts matches that do not overlap: "aa" is found twice in "aaaa". `part` must not be empty,
    // since the search would then stay at the same place.
    static std::size_t Occurrences(const std::string& text, const std::string& part) {
        std::size_t count = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
        return count;
    }

    std::string BadFile(const std::string& table) const {
        return dirs_.Home() + "/Documents/Stilbrook/Rows.dbo." + table + "_bad.csv";
    }

    test::IsolatedUserDirs dirs_;
    std::unique_ptr<test::E2eServers> servers_;
};

TEST_F(OverlappingRunsTest, ASecondRunOfTheSameSessionFailsAtOnceAndLeavesTheFirstRunAlone) {
    // Ids 1, 10001 and so on up to 90001 hold the bad value, which makes 10 rejected rows and
    // 99990 written ones. That is below the 50 errors the session allows, so the first run still
    // finishes.
    BigTable("Big", 100000, true);
    std::string session = TableSession("big.uld", "Big", "big");
    test::ProcessResult second;
    pid_t firstPid = 0;
    auto first = Overlap(session, "big", session, second, firstPid);
    ASSERT_NE(firstPid, 0) << "the first run was not caught writing\n" << LogText("first.log");

    std::string secondLog = LogText("second.log");
    EXPECT_EQ(second.ExitCode, 1) << secondLog;
    EXPECT_EQ(Occurrences(secondLog, Busy("big", firstPid)), 2u) << "reported and logged once each\n" << secondLog;
    EXPECT_NE(secondLog.find("Convert Failed"), std::string::npos);
    EXPECT_EQ(secondLog.find("Verified:"), std::string::npos) << "no item of the second run succeeded";

    std::string firstLog = LogText("first.log");
    EXPECT_EQ(first.ExitCode, 2) << "its rejected rows make it partly done\n" << firstLog;
    EXPECT_NE(firstLog.find("Verified: 100000 rows read, 99990 written, 10 rejected"), std::string::npos)
        << firstLog;
    // Counted in the target after both runs have ended: rows added by the second run would raise
    // the number, and a drop by it would lower it.
    EXPECT_EQ(Count("big"), 99990) << "every row exactly once";
    std::string bad = test::FileText(BadFile("Big"));
    EXPECT_EQ(Occurrences(bad, "\"{not json}\""), 10u) << "the first run's rejected rows are all there";
    EXPECT_FALSE(std::filesystem::exists(BadFile("Big") + ".bak"));
}

TEST_F(OverlappingRunsTest, ManyTablesIntoOneCollectionHoldItFromTheFirstTableToTheLast) {
    // The overlap begins at 3000 staged documents, more than the 100 rows of dbo.T, so a lock
    // given back after the first table would let the second run in.
    BigTable("Big", 30000, false);
    // Past the first table's 100 rows the first run is into its second table.
    std::string first = TablesIntoOneSession("first.uls", "T,Big", "all");
    std::string second = TablesIntoOneSession("second.uls", "T,Big", "all");
    test::ProcessResult secondResult;
    pid_t firstPid = 0;
    auto firstResult = Overlap(first, "all", second, secondResult, firstPid);
    ASSERT_NE(firstPid, 0) << LogText("first.log");

    std::string secondLog = LogText("second.log");
    EXPECT_EQ(secondResult.ExitCode, 1) << secondLog;
    // Two tables, each with the message once as reported and once as logged, make four.
    EXPECT_EQ(Occurrences(secondLog, Busy("all", firstPid)), 4u) << "each table fails on its own\n" << secondLog;
    EXPECT_NE(secondLog.find("Succeeded 0 tables"), std::string::npos) << secondLog;

    EXPECT_EQ(firstResult.ExitCode, 0) << LogText("first.log");
    EXPECT_EQ(Count("all"), 30100);
}

TEST_F(OverlappingRunsTest, RunsIntoDifferentCollectionsGoOnTogether) {
    BigTable("Big", 30000, false);
    test::ProcessResult second;
    pid_t firstPid = 0;
    // The second run has to finish while the first is stopped, so it would fail or hang if the two
    // shared a lock.
    auto first = Overlap(TableSession("big.uld", "Big", "big"), "big", TableSession("t.uld", "T", "t"), second,
                         firstPid);
    ASSERT_NE(firstPid, 0) << LogText("first.log");

    EXPECT_EQ(second.ExitCode, 0) << LogText("second.log");
    EXPECT_EQ(Count("t"), 100);
    EXPECT_EQ(first.ExitCode, 0) << LogText("first.log");
    EXPECT_EQ(Count("big"), 30000);
}

TEST_F(OverlappingRunsTest, TheLockIsTheServersWhateverItsHostIsCalled) {
    BigTable("Big", 30000, false);
    std::string session = TableSession("big.uld", "Big", "big");
    test::ProcessResult second;
    pid_t firstPid = 0;
    // Both runs use the same user folders and differ only in the host name, so a local lock kept
    // under the name as typed would let the second one in.
    auto first = OverlapWith(
        session, "big", [&] { second = RunAs(dirs_, "localhost", session, "second.log"); }, firstPid);
    ASSERT_NE(firstPid, 0) << LogText("first.log");

    std::string secondLog = LogText("second.log");
    EXPECT_EQ(second.ExitCode, 1) << secondLog;
    // `Busy` does not fit here, as the message names the host the way the second run was given it.
    EXPECT_NE(secondLog.find("Collection \"rows.big\" on localhost:" + std::to_string(servers_->Mongo().Port()) +
                             " is being loaded by another run (process " + std::to_string(firstPid) + ")"),
              std::string::npos)
        << secondLog;
    EXPECT_EQ(first.ExitCode, 0) << LogText("first.log");
    EXPECT_NE(LogText("first.log").find("Verified: 30000 rows read, 30000 written, 0 rejected"), std::string::npos);
    EXPECT_EQ(Count("big"), 30000) << "every row once";
}

TEST_F(OverlappingRunsTest, ARunOfAnotherUserIsKeptOutByTheLeaseInTheTarget) {
    BigTable("Big", 30000, false);
    std::string session = TableSession("big.uld", "Big", "big");
    // Another user has folders, and local locks, of their own.
    test::IsolatedUserDirs otherUser;
    test::ProcessResult second;
    pid_t firstPid = 0;
    // The session file is the same for both runs, but `otherUser` brings its own data folder, so
    // the local lock of the first run is out of sight. Only something stored in MongoDB can still
    // stop the second run.
    auto first = OverlapWith(
        session, "big", [&] { second = RunAs(otherUser, "127.0.0.1", session, "second.log"); }, firstPid);
    ASSERT_NE(firstPid, 0) << LogText("first.log");

    std::string secondLog = LogText("second.log");
    EXPECT_EQ(second.ExitCode, 1) << secondLog;
    // The message of `Busy` is cut before " (process" and goes on with the holder's user, host and
    // pid. Both runs belong to the same system account, so the names looked up in this process are
    // the right ones. The text ends at "since " because the time after it differs from run to run.
    EXPECT_NE(secondLog.find(Busy("big", firstPid).substr(0, Busy("big", firstPid).find(" (process")) +
                             " (user " + LocalUserName() + " on " + LocalHostName() + ", process " +
                             std::to_string(firstPid) + ", since "),
              std::string::npos)
        << secondLog;
    EXPECT_EQ(first.ExitCode, 0) << LogText("first.log");
    EXPECT_NE(LogText("first.log").find("Verified: 30000 rows read, 30000 written, 0 rejected"), std::string::npos);
    EXPECT_EQ(Count("big"), 30000);
    // Counted after the first run has ended, in the same database as the loaded collection; a
    // lease left behind would show as a document here.
    EXPECT_EQ(Count("stilbrook.locks"), 0) << "the lease is given back at the end";
}

}  // namespace
}  // namespace stilbrook
