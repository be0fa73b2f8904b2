/*
 * Runs the executable on tables filled for the occasion and checks that exit code, log, collection
 * and rejected-rows file tell the same story about the rows, also when a server is killed or
 * frozen halfway. A test creates its source with `Sql` or `BigTable`, writes a session file and
 * passes its path to `Run`, whose callback may disturb a server while the load is going on. Such
 * callbacks wait on the staging collection, where a Replace gathers its documents before they are
 * put in place. Afterwards `LogText`, `CountsAfter` and `Count` read the outcome. A derived
 * fixture repeats this with a tiny or read-only disk mounted on the rejected-rows folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

#include "E2eServers.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "sqlserver/SqlServerRegistration.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {


/// Whole runs of the executable that must account for every row they read:
/// batches that cannot be counted, part loads, failing items, servers lost
/// on the way and rejected-rows files that cannot be written. Each test has
/// servers of its own, so that it may kill them.
class RowConservationTest : public ::testing::Test {
protected:
    static constexpr const char* kSqlPassword = "rows-secret";

    // RejectedRowsFolderTest inherits this, so a process that runs both suites calls it twice.
    static void SetUpTestSuite() { RegisterSqlServerClasses(); }

    void SetUp() override {
        // With the digits 0 to 9 the id is a.i * 10 + b.i + 1: the pair 0, 0 gives 1 and the pair
        // 9, 9 gives 100.
        servers_ = std::make_unique<test::E2eServers>(kSqlPassword);
        // Ten digits, and from them T and T2 with the ids 1 to 100.
        Sql(std::string(test::kDigitsSql) +
            "create table dbo.T (id int, v varchar(20))\n"
            "insert into dbo.T select a.i * 10 + b.i + 1, 'v' from dbo.D a, dbo.D b\n"
            "create table dbo.T2 (id int, v varchar(20))\n"
            "insert into dbo.T2 select a.i * 10 + b.i + 1, 'w' from dbo.D a, dbo.D b\n");
        // Lost connections are given up quickly here.
        std::filesystem::create_directories(dirs_.DataHome() + "/Stilbrook");
        // The [Convert] section has to stay the last one in this file, because a test later
        // appends a key that must fall into it.
        std::ofstream(dirs_.DataHome() + "/Stilbrook/config.ini")
            << "[Convert]\nWriteRetries=2\nWriteRetryPauseMs=100\n";
    }

    void TearDown() override { servers_.reset(); }

    void Sql(const std::string& script) { servers_->RunSql("Rows", script); }

    void BigTable(const std::string& name, int rows) { Sql(test::BigTableSql(name, rows)); }

    // `convertLines` must end with a line break, or ErrorsToAllow would be glued to the last key.
    // The limit of 50 lets a few rejected rows pass without ending the run.
    std::string WriteSession(const std::string& name, const std::string& convertLines) {
        std::string path = dirs_.File(name);
        std::ofstream(path) << "[Convert]\n" << convertLines << "ErrorsToAllow=50\n";
        return path;
    }

    // The session is named after the collection, so a second session for the same collection
    // overwrites the first; write it just before it is run. `rows` holds whole lines, each with
    // its line break.
    std::string QuerySession(const std::string& sql, const std::string& collection,
                             const std::string& rows = "LoadRowsType=All\n") {
        // A key takes one line of the file, so the line breaks of a batch are written as a marker:
        // "set nocount on", break, "select 1" becomes "set nocount on{<br>}select 1".
        std::string text = std::regex_replace(sql, std::regex("\n"), "{<br>}");
        return WriteSession(collection + ".ulq",
                            "ConvertType=QueryToMongoCollection\nSourceType=Query\nDestType=MongoCollection\n"
                            "Sql=" + text + "\nCollection=" + collection + "\nLoadType=Replace\nDestFields=id|v\n" +
                                rows);
    }

    std::string TableSession(const std::string& table, const std::string& collection,
                             const std::string& rows = "LoadRowsType=All\n") {
        return WriteSession(collection + ".uld",
                            "ConvertType=TableToMongoCollection\nSourceType=Table\nDestType=MongoCollection\n"
                            "SourceSchema=dbo\nSourceTable=" + table + "\nCollection=" + collection +
                                "\nLoadType=Replace\nDestFields=id|v\n" + rows);
    }

    // `tables` is a comma-separated list such as "T,T2"; its tables are separate items of one run
    // that share a single target collection.
    std::string TablesIntoOneSession(const std::string& tables, const std::string& collection,
                                     const std::string& rows = "LoadRowsType=All\n") {
        return WriteSession(collection + ".uls",
                            "ConvertType=TableSetToMongoCollection\nSourceType=TableSet\nDestType=MongoCollection\n"
                            "SourceSchema=dbo\nSelectedItems=" + tables + "\nCollection=" + collection +
                                "\nLoadType=Replace\nDestFields=id|v\n" + rows);
    }

    std::vector<std::string> Arguments(const std::string& session) const {
        std::vector<std::string> arguments{"session=" + session, "logfile=" + Log()};
        for (const auto& param : servers_->LogonParams("Rows", "rows")) arguments.push_back(param);
        return arguments;
    }

    // `whileRunning` is handed to the process runner to act during the run, and `extra` arguments
    // go last, after the logon. The old log is removed first so that no assertion can match text
    // from an earlier run of the same test.
    test::ProcessResult Run(const std::string& session, const std::function<void()>& whileRunning = {},
                            const std::vector<std::string>& extra = {}) {
        std::filesystem::remove(Log());
        std::vector<std::string> arguments = Arguments(session);
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return test::RunProcessWhile(STILBROOK_BINARY, arguments, dirs_.Environment(), whileRunning);
    }

    std::string Log() const { return dirs_.File("run.log"); }
    std::string LogText() const { return test::FileText(Log()); }

    // The target database is "rows" in MongoDB; the source database in SQL Server is "Rows".
    std::int64_t Count(const std::string& collection) const { return servers_->Count("rows", collection); }

    // Plants a document that no source table could produce. If it is still there after a run, the
    // collection was not replaced; put into a staging collection, it plays a foreign writer.
    void InsertOld(const std::string& collection) const {
        TMongoClient client({"127.0.0.1", servers_->Mongo().Port(), "rows", "", ""});
        client.Insert(collection, TBsonDocument::FromJson("{old: true}"));
    }

    void AwaitDocuments(const std::string& collection, std::int64_t documents) const {
        servers_->AwaitDocuments("rows", collection, documents);
    }

    /// The numbers of the first line of the form "<prefix>R rows read, W written, B rejected".
    std::vector<std::int64_t> CountsAfter(const std::string& prefix) const {
        // `match` points into `text`, so the log has to be kept in a named string until the
        // numbers are converted.
        std::smatch match;
        std::string text = LogText();
        // `prefix` becomes part of the pattern, so characters special to regular expressions would
        // act as such. The optional s accepts "1 row read" too.
        std::regex line(prefix + R"((\d+) rows? read, (\d+) written, (\d+) rejected)");
        // Without a match the result is empty, which is why callers assert a size of 3 before they
        // index it.
        if (!std::regex_search(text, match, line)) return {};
        return {std::stoll(match[1]), std::stoll(match[2]), std::stoll(match[3])};
    }

    // The name is made of database, schema and table: for Big it is Rows.dbo.Big_bad.csv.
    std::string BadFile(const std::string& table) const {
        return dirs_.Home() + "/Documents/Stilbrook/Rows.dbo." + table + "_bad.csv";
    }

    test::IsolatedUserDirs dirs_;
    std::unique_ptr<test::E2eServers> servers_;
};

// In these batches other statements come before the SELECT: a setting, a variable, a filled
// temporary table. The row count must still be known and logged, and the statements in front must
// take effect, as with @n = 2, which leaves 2 of the 100 rows.
TEST_F(RowConservationTest, QueryBatchesAreReadWhateverRunsBeforeTheirSelect) {
    struct Case {
        std::string sql;
        std::int64_t rows;
    };
    const Case cases[] = {
        {"set nocount on\nselect id, v from dbo.T", 100},
        {"declare @n int\nset @n = 2\nselect id, v from dbo.T where id <= @n", 2},
        {"declare @n int = 3\nselect id, v from dbo.T where id <= @n", 3},
        {"create table #t (id int, v varchar(10))\ninsert into #t values (1, 'a'), (2, 'b')\nselect id, v from #t", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        auto result = Run(QuerySession(c.sql, "q"));
        EXPECT_EQ(result.ExitCode, 0) << LogText();
        EXPECT_EQ(Count("q"), c.rows);
        std::string n = std::to_string(c.rows);
        // The bracket and blank before the number keep "2 records" from matching the end of a
        // larger number such as 12 records.
        EXPECT_NE(LogText().find("] " + n + " records"), std::string::npos) << LogText();
        EXPECT_NE(LogText().find("Verified: " + n + " rows read, " + n + " written, 0 rejected"), std::string::npos);
    }
}

// Covers windows that lie inside the table, run over its end, or start behind it. The old document
// planted before each run shows whether the collection was touched.
TEST_F(RowConservationTest, PartLoadsCopyTheirWindowOrFailBeforeTouchingTheCollection) {
    struct Case {
        std::string session;
        int exitCode;
        std::string line;
        std::int64_t documents;
    };
    // Skipping 100 of 100 rows is the exact boundary: nothing is left to load, so it counts as an
    // error, not as an empty load.
    const std::string skip100 = "LoadRowsType=Part\nLoadRows=5\nSkipRows=100\n";
    const std::string uncounted = "set nocount on\nselect id, v from dbo.T";
    // Skipped rows count as read: 10 skipped and 5 written make 15. With 98 skipped only 2 of the
    // 5 wanted rows remain, so 100 are read. For T and T2 together the message still says 100, not
    // 200, as the check is made for a single table.
    const Case cases[] = {
        {TableSession("T", "t1", "LoadRowsType=Part\nLoadRows=5\nSkipRows=10\n"), 0,
         "Verified: 15 rows read, 5 written, 0 rejected, 10 skipped", 5},
        {QuerySession(uncounted, "q1", "LoadRowsType=Part\nLoadRows=5\nSkipRows=98\n"), 0,
         "Verified: 100 rows read, 2 written, 0 rejected, 98 skipped", 2},
        {TableSession("T", "t2", skip100), 1, "Error: Skip rows (100) >= Total rows (100)", 1},
        {QuerySession(uncounted, "q2", skip100), 1, "Error: Skip rows (100) >= Total rows (100)", 1},
        {TablesIntoOneSession("T,T2", "t3", skip100), 1, "Error: Skip rows (100) >= Total rows (100)", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session);
        // The session file is named after its collection, so "t1.uld" gives back "t1".
        std::string collection = std::filesystem::path(c.session).stem().string();
        InsertOld(collection);
        auto result = Run(c.session);
        EXPECT_EQ(result.ExitCode, c.exitCode) << LogText();
        EXPECT_NE(LogText().find(c.line), std::string::npos) << LogText();
        EXPECT_EQ(Count(collection), c.documents) << "Replace drops the old document only for a window with rows";
    }
}

// The missing table comes first on purpose: the later tables still run and report their 100 rows,
// yet their rows must not reach the collection, because one item into it failed.
TEST_F(RowConservationTest, AFailingTableOfManyIntoOneLeavesTheCollectionAsItWas) {
    InsertOld("hs");
    auto result = Run(TablesIntoOneSession("Missing,T,T2", "hs"));
    EXPECT_EQ(result.ExitCode, 1) << LogText();
    EXPECT_NE(LogText().find("Invalid object name"), std::string::npos) << LogText();
    EXPECT_EQ(Count("hs"), 1) << "the collection is the tables, all of them, or what it was";
    // The staged rows of the tables that did load must be gone too, or they would stay behind as a
    // stray collection.
    EXPECT_EQ(Count(test::StagingOf("hs")), 0);
    std::string text = LogText();
    EXPECT_NE(text.find("Collection rows.hs is left as it was: an item into it failed or was stopped"),
              std::string::npos) << text;
    EXPECT_NE(text.find("Verified: 100 rows read, 100 written, 0 rejected"), std::string::npos);
    EXPECT_EQ(text.find("NOT VERIFIED"), std::string::npos);
    // The log ends its lines with CR and LF, so this text would be a line whose collection name is
    // empty.
    EXPECT_EQ(text.find("To Collection: \r\n"), std::string::npos) << "every item names its collection";
}

TEST_F(RowConservationTest, SqlServerLostWhileReadingFailsTheItemWithWhatItRead) {
    // The table is far larger than the 3000 documents waited for, so that the kill falls into the
    // middle of the load.
    BigTable("Big", 200000);
    InsertOld("big");
    auto result = Run(TableSession("Big", "big"), [&] {
        AwaitDocuments(test::StagingOf("big"), 3000);
        // SIGKILL cannot be caught, so the server has no chance to close its connections in good
        // order.
        kill(servers_->Sql().Pid(), SIGKILL);
    });
    EXPECT_EQ(result.ExitCode, 1) << LogText();
    EXPECT_NE(LogText().find("Read Data Error, at: Row "), std::string::npos) << LogText();
    auto counts = CountsAfter("Item failed after ");
    ASSERT_EQ(counts.size(), 3u) << LogText();
    // The numbers are read, written and rejected. MongoDB is still up here, so rows that arrived
    // before the loss can all be written, and the first two must agree.
    EXPECT_EQ(counts[0], counts[1]) << "every row read was written";
    EXPECT_EQ(Count("big"), 1) << "a Replace that failed leaves the collection as it was";
    EXPECT_EQ(Count(test::StagingOf("big")), 0) << "and drops what it loaded";
    // A count below the total proves that the kill came before the table had been read to its end.
    EXPECT_LT(counts[0], 200000);
    EXPECT_EQ(counts[2], 0);
    EXPECT_FALSE(std::filesystem::exists(BadFile("Big"))) << "a read failure is not a rejected row";
}

// The counterpart with the target killed. Rows already read may now be unwritten, so read and
// written need not be equal; what must hold is that none of them is called rejected, since MongoDB
// did not refuse them.
TEST_F(RowConservationTest, MongoDbLostWhileWritingFailsTheItemWithoutRejectingRows) {
    BigTable("Big", 200000);
    auto result = Run(TableSession("Big", "big"), [&] {
        AwaitDocuments(test::StagingOf("big"), 3000);
        kill(servers_->Mongo().Pid(), SIGKILL);
    });
    EXPECT_EQ(result.ExitCode, 1) << LogText();
    EXPECT_NE(LogText().find("Lost the connection to MongoDB"), std::string::npos) << LogText();
    // Which message appears depends on the moment of the kill: rows not yet sent are not stored,
    // while rows sent without an answer may or may not have arrived.
    EXPECT_TRUE(LogText().find(" not stored") != std::string::npos ||
                LogText().find(" sent, not acknowledged: MongoDB may hold some of them") != std::string::npos)
        << LogText();
    auto counts = CountsAfter("Item failed after ");
    ASSERT_EQ(counts.size(), 3u) << LogText();
    // The callback saw 3000 documents before the kill, so fewer written rows would mean that
    // stored ones went uncounted.
    EXPECT_GE(counts[1], 3000);
    EXPECT_EQ(counts[2], 0);
    EXPECT_FALSE(std::filesystem::exists(BadFile("Big")));
    // Up to 197000 rows were still to come, and a line for each would go far beyond this size.
    EXPECT_LT(std::filesystem::file_size(Log()), 100000u) << "one failure, not a line per row";
}

TEST_F(RowConservationTest, MongoDbThatPausesAndComesBackLosesNothing) {
    BigTable("Big", 30000);
    auto result = Run(TableSession("Big", "big"), [&] {
        AwaitDocuments(test::StagingOf("big"), 3000);
        // SIGSTOP freezes the process but leaves its sockets open, so to the client the server is
        // silent, not gone.
        kill(servers_->Mongo().Pid(), SIGSTOP);
        // The silence is much longer than the retry pauses set in `SetUp`, 2 times 100 ms.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        kill(servers_->Mongo().Pid(), SIGCONT);
    });
    EXPECT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_EQ(Count("big"), 30000);
    EXPECT_NE(LogText().find("Verified: 30000 rows read, 30000 written, 0 rejected"), std::string::npos) << LogText();
}

// Checks the comparison of documents held with rows written in three situations: two tables into
// one collection, a foreign write during the load, and an append. It is switched on first by an
// argument and then by the configuration file.
TEST_F(RowConservationTest, VerifyCountComparesEachEmptiedCollectionWithWhatWasWritten) {
    auto result = Run(TablesIntoOneSession("T,T2", "both"), {}, {"verify=count"});
    EXPECT_EQ(result.ExitCode, 0) << LogText();
    // The count runs on over the tables: 100 documents after T and 200 after T2, both compared
    // with the sum written so far.
    EXPECT_NE(LogText().find("Verified: the collection holds 100 documents, 100 were written into it"),
              std::string::npos) << LogText();
    EXPECT_NE(LogText().find("Verified: the collection holds 200 documents, 200 were written into it"),
              std::string::npos);

    // Someone else writes into the collection while it is being filled.
    BigTable("Big", 30000);
    // Appending puts the key into the [Convert] section written by `SetUp`. It stays in force for
    // the remaining runs of this test.
    std::ofstream(dirs_.DataHome() + "/Stilbrook/config.ini", std::ios::app) << "VerifyCounts=1\n";
    result = Run(TableSession("Big", "big"), [&] {
        AwaitDocuments(test::StagingOf("big"), 3000);
        // The extra document goes into the staging collection, so 30000 rows written meet 30001
        // documents found.
        InsertOld(test::StagingOf("big"));
    });
    // The collection did not exist before, so leaving it as it was means 0 documents.
    EXPECT_EQ(Count("big"), 0) << "a load that did not verify is not put in place";
    EXPECT_EQ(result.ExitCode, 1) << LogText();
    EXPECT_NE(LogText().find("Verified: 30000 rows read, 30000 written, 0 rejected"), std::string::npos);
    EXPECT_NE(LogText().find("NOT VERIFIED: the collection holds 30001 documents, 30000 were written into it"),
              std::string::npos) << LogText();
    EXPECT_NE(LogText().find("NOT VERIFIED 1 collections:"), std::string::npos);

    // An appended collection held what it held before: there is nothing to compare.
    std::string append = TableSession("T", "t");
    std::string text = test::FileText(append);
    // 16 is the length of "LoadType=Replace", so exactly that key and value are exchanged.
    text.replace(text.find("LoadType=Replace"), 16, "LoadType=Append");
    std::ofstream(append, std::ios::trunc) << text;
    result = Run(append);
    EXPECT_EQ(result.ExitCode, 0) << LogText();
    // VerifyCounts is still 1 here, so the missing line is due to the append and not to a disabled
    // check.
    EXPECT_EQ(LogText().find("the collection holds"), std::string::npos);
}

/// Runs the executable with a fresh tmpfs (mount options `options`) on the
/// rejected-rows folder, in a mount namespace of its own.
class RejectedRowsFolderTest : public RowConservationTest {
protected:
    // Unshare gives the child a mount namespace of its own (-m) with the user mapped to root (-r),
    // which allows the mount and lets it vanish with the process. The first argument after the
    // script is $0, the folder; the rest, $@, is the executable with its arguments. The folder
    // must exist beforehand as the mount point. Since exec replaces the shell, the exit code is
    // that of the executable. This test process does not see the mounted disk, so its files cannot
    // be checked from here.
    test::ProcessResult RunOnTmpfs(const std::string& session, const std::string& options) {
        std::string folder = dirs_.Home() + "/Documents/Stilbrook";
        std::filesystem::create_directories(folder);
        std::vector<std::string> arguments{"-rm", "sh", "-c",
                                           "mount -t tmpfs -o " + options + " tmpfs \"$0\" && exec \"$@\"", folder,
                                           STILBROOK_BINARY};
        for (const auto& argument : Arguments(session)) arguments.push_back(argument);
        std::filesystem::remove(Log());
        return test::RunProcess("/usr/bin/unshare", arguments, dirs_.Environment());
    }
};

TEST_F(RejectedRowsFolderTest, RowsThatCannotBeSavedFailTheItemAndSayWhy) {
    // Three rows the writer refuses (text that looks like JSON but is not),
    // each larger than what the small disk holds in all.
    std::string large(3000, 'x');
    // Each bad value has 3002 characters, so three of them come to about 9000 bytes against a disk
    // of 4096.
    Sql("create table dbo.Bad (id int, v varchar(max))\n"
        "insert into dbo.Bad values (1, 'ok'), (2, '{" + large + "}'), (3, '{" + large + "}'), (4, '{" + large + "}')");
    struct Case {
        std::string options, message;
    };
    // The two disks fail at different steps: on the small one the file can be created but not
    // filled, on the read-only one it cannot even be created.
    const Case cases[] = {
        {"size=4k", "Cannot write the rejected-rows file \"" + BadFile("Bad") + "\": No space left on device"},
        {"ro", "Cannot create the rejected-rows file \"" + BadFile("Bad") + "\": Read-only file system"},
    };
    if (std::string trouble = test::PrivateMountTrouble(); !trouble.empty()) {
        GTEST_SKIP() << "a small or read-only disk of its own needs a private mount namespace: " << trouble;
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        auto result = RunOnTmpfs(TableSession("Bad", "bad"), c.options);
        // Rejected rows alone would give exit code 2. Here they could not be saved either, so the
        // item fails and the code is 1.
        EXPECT_EQ(result.ExitCode, 1) << LogText() << result.Stderr;
        EXPECT_NE(LogText().find(c.message), std::string::npos) << LogText();
        EXPECT_NE(LogText().find("Item failed after "), std::string::npos);
        // The log must not send the reader to a file that lacks the rows.
        EXPECT_EQ(LogText().find("Please see the Bad File"), std::string::npos);
    }
}

TEST_F(RowConservationTest, ARowTooLargeForMongoDbIsCutInTheLogAndWholeInTheRejectedRowsFile) {
    // MongoDB takes documents of up to 16 MiB, which is 16777216 bytes, so a text of 17000000
    // characters cannot fit.
    constexpr std::size_t kLarge = 17000000;
    Sql("create table dbo.Huge (id int, v varchar(max))\n"
        "insert into dbo.Huge values (1, 'small'), (2, '" + std::string(kLarge, 'y') + "')");
    auto result = Run(TableSession("Huge", "huge"));
    // The log excerpt is cut to 4000 characters so that a failure does not flood the test output
    // with the huge value.
    EXPECT_EQ(result.ExitCode, 2) << LogText().substr(0, 4000);
    EXPECT_EQ(Count("huge"), 1);
    EXPECT_LT(std::filesystem::file_size(Log()), 100000u);
    EXPECT_NE(LogText().find("... (17000000 characters)  Length: 17000000"), std::string::npos)
        << LogText().substr(0, 4000);
    EXPECT_NE(LogText().find("Verified: 2 rows read, 1 written, 1 rejected"), std::string::npos);
    // The file must hold the uncut value plus quotes and id, hence more bytes than the value has
    // characters.
    EXPECT_GT(std::filesystem::file_size(BadFile("Huge")), kLarge);
}

}  // namespace
}  // namespace stilbrook
