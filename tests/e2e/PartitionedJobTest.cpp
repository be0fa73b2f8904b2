/*
 * Starts the built program as one or several processes against a SQL Server and a MongoDB test
 * server, and checks that loads split into key ranges, stopped half way or resumed store the rows
 * they should. A test writes a session file, runs or kills the program, and then compares the log,
 * the documents in the database "rows" and the program's own records of claims, checkpoints and
 * marks with the source tables in "Rows". The session, log and configuration files live in the
 * fixture's directories. After a kill the dead run's lease has to be expired before a resume, or
 * its claim would still hold the collection.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include "E2eServers.h"
#include "mongo/BsonDocument.h"
#include "mongo/LoadState.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoQuery.h"
#include "platform/TextUtil.h"
#include "sqlserver/SqlServerRegistration.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

/// Several processes of one job, each loading its range of every item's
/// rows ("partition=K/N"), as a scheduler would start them: together they
/// must load every row exactly once.
class PartitionedJobTest : public ::testing::Test {
protected:
    static constexpr const char* kSqlPassword = "ranges-secret";
    // The expected log texts spell this number out as 100000, so they have to change along with
    // it.
    static constexpr int kBigRows = 100000;

    static void SetUpTestSuite() { RegisterSqlServerClasses(); }

    // Each test gets servers of its own, because the tests write to the same databases and leave
    // claims, checkpoints and marks behind that would change the next one's runs.
    void SetUp() override {
        servers_ = std::make_unique<test::E2eServers>(kSqlPassword);
        // Codes crosses the ten digits three times, which gives 1000 rows from m0 to m999. As text
        // they sort m0, m1, m10, m100, so the order of the key is not the order of n. Heap has no
        // key at all, for the case that a split must be refused.
        servers_->RunSql("Rows", std::string(test::kDigitsSql) + test::BigTableSql("Big", kBigRows) +
                                     "\ncreate table dbo.Codes (code nvarchar(20) not null primary key, n int)\n"
                                     "insert into dbo.Codes select 'm' + cast(a.i*100+b.i*10+c.i as nvarchar(5)), "
                                     "a.i*100+b.i*10+c.i from dbo.D a, dbo.D b, dbo.D c\n"
                                     "create table dbo.Heap (x int, y nvarchar(10))\n"
                                     "insert into dbo.Heap values (1, N'one')\n");
        std::filesystem::create_directories(dirs_.DataHome() + "/Stilbrook");
        // Small batches make the documents arrive in many steps, which lets a test catch a load
        // half way. Some tests overwrite this file between runs.
        std::ofstream(dirs_.DataHome() + "/Stilbrook/config.ini") << "[Convert]\nMongoBatchSize=500\n";
    }

    void TearDown() override { servers_.reset(); }

    // The file is named for the table alone, so a second call for the same table replaces the
    // session the first one wrote. `extra` must end with a line break, since the LoadRowsType line
    // may follow it directly; that line is left out when `extra` brings its own. The target
    // collection is the table's name in lower case.
    std::string Session(const std::string& table, const std::string& extra) {
        std::string path = dirs_.File(table + ".uld");
        std::ofstream(path, std::ios::trunc)
            << "[Convert]\nConvertType=TableToMongoCollection\nSourceType=Table\nDestType=MongoCollection\n"
               "SourceSchema=dbo\nSourceTable=" << table << "\nCollection=" << LowerCase(table)
            << "\nErrorsToAllow=0\n" << extra
            << (extra.find("LoadRowsType=") == std::string::npos ? "LoadRowsType=All\n" : "");
        return path;
    }

    test::ProcessResult Run(const std::string& session, const std::string& log, const std::vector<std::string>& more) {
        std::vector<std::string> arguments{"session=" + session, "logfile=" + dirs_.File(log)};
        for (const auto& param : servers_->LogonParams("Rows", "rows")) arguments.push_back(param);
        arguments.insert(arguments.end(), more.begin(), more.end());
        return test::RunProcess(STILBROOK_BINARY, arguments, dirs_.Environment());
    }

    std::string LogText(const std::string& log) const { return test::FileText(dirs_.File(log)); }

    /// Runs the session and stops it with `signal` once `collection` holds
    /// `documents` documents.
    test::ProcessResult StopHalfWay(const std::string& session, const std::string& log, const std::string& collection,
                                    std::int64_t documents, int signal) {
        std::vector<std::string> arguments{"session=" + session, "logfile=" + dirs_.File(log)};
        for (const auto& param : servers_->LogonParams("Rows", "rows")) arguments.push_back(param);
        return test::RunProcessWatching(STILBROOK_BINARY, arguments, dirs_.Environment(), [&](pid_t pid) {
            // The program goes on writing between this wait and the signal, so `documents` is a
            // lower bound and callers must not expect exactly that many.
            servers_->AwaitDocuments("rows", collection, documents);
            // SIGKILL cannot be caught, so the program leaves its claim and its checkpoint as they
            // are. SIGTERM gives it the chance to clean up and to report what it did.
            if (signal == SIGKILL) {
                test::KillAtOnce(pid);
            } else {
                ::kill(pid, signal);
            }
        });
    }

    /// `table`: the rows `sql` makes in dbo.Loose, stored in the order of
    /// a clustered primary key on "id".
    void KeyedTable(const std::string& table, const std::string& sql) {
        // `sql` has to create dbo.Loose with the columns id and v. The clustered key matters: an
        // append or a replace goes on from a checkpoint only when the rows are stored in the order
        // of an integer primary key.
        servers_->RunSql("Rows", sql + "\ncreate table dbo." + table + " (id int not null primary key clustered, "
                                       "v varchar(300))\ninsert into dbo." + table + " select id, v from dbo.Loose\n");
    }

    /// The checkpoint the item of `table` keeps in "stilbrook.state"; false
    /// when there is none.
    bool Checkpoint(const std::string& table, TBsonDocument& checkpoint) const {
        TMongoClient client({"127.0.0.1", servers_->Mongo().Port(), "rows", "", ""});
        TBsonDocument filter;
        // The "_id" names both target and source, as in "checkpoint of rows.large <-
        // Rows.dbo.Large", and has to match the program's own spelling to the letter.
        filter.AppendUtf8("_id", "checkpoint of rows." + LowerCase(table) + " <- Rows.dbo." + table);
        TMongoQuery query(client, "stilbrook.state", filter, TBsonDocument());
        return query.Next(checkpoint);
    }

    /// The "id" of every document of `collection`; fails on one held twice.
    std::set<std::string> Ids(const std::string& collection, const std::string& field) const {
        std::set<std::string> ids;
        for (const auto& document : servers_->Documents("rows", collection)) {
            // Integers are turned into text so that the result can be compared with Keys, which
            // returns text for number and string columns alike.
            std::string id = document.TypeOf(field) == TBsonType::Utf8 ? document.GetString(field)
                                                                       : std::to_string(document.GetInt64(field));
            // A set would swallow a duplicate silently; the result of insert brings it to light.
            // The check does not stop the loop, so all duplicates get reported.
            EXPECT_TRUE(ids.insert(id).second) << "a second document of " << id;
        }
        return ids;
    }

    std::set<std::string> Keys(const std::string& sql) const {
        std::set<std::string> keys;
        // Takes the first column only and dereferences it unchecked, so the query has to select a
        // column without nulls.
        for (const auto& row : servers_->QueryRows("Rows", sql)) keys.insert(*row[0]);
        return keys;
    }

    test::IsolatedUserDirs dirs_;
    std::unique_ptr<test::E2eServers> servers_;
};

TEST_F(PartitionedJobTest, FourConcurrentProcessesTogetherLoadEveryRowOnce) {
    for (const std::string loadType : {"Merge", "Append"}) {
        SCOPED_TRACE(loadType);
        // Written once before the threads start, because the four processes read the same file.
        std::string session = Session("Big", "LoadType=" + loadType + "\nKeyFields=id\nDestFields=id|v\n");
        // Sized up front: each thread writes only its own element and nothing moves, so no lock is
        // needed.
        std::vector<test::ProcessResult> results(4);
        std::vector<std::thread> processes;
        for (int k = 1; k <= 4; ++k) {
            // k is captured by value because the loop changes it while the threads run. The rest
            // is captured by reference and outlives them, as they are joined within the same pass.
            processes.emplace_back([&, k] {
                // The job's name differs by load type, which keeps the ranges of the second round
                // apart from those of the first.
                results[k - 1] = Run(session, loadType + std::to_string(k) + ".log",
                                     {"partition=" + std::to_string(k) + "/4", "job=night-" + loadType});
            });
        }
        for (auto& process : processes) process.join();
        std::int64_t read = 0;
        for (int k = 1; k <= 4; ++k) {
            std::string log = LogText(loadType + std::to_string(k) + ".log");
            EXPECT_EQ(results[k - 1].ExitCode, 0) << log;
            EXPECT_NE(log.find("Loading range " + std::to_string(k) + " of 4 of Rows.dbo.Big: id "), std::string::npos)
                << log;
            std::size_t at = log.find("Verified: ");
            // Has to stop the test here: the next line cuts the log at this position.
            ASSERT_NE(at, std::string::npos) << log;
            // Skips the ten characters of "Verified: "; stoll then reads up to the first character
            // that is no digit, so "Verified: 25000 rows read" adds 25000.
            read += std::stoll(log.substr(at + 10));
        }
        EXPECT_EQ(read, kBigRows) << "the ranges hold every row once";
        // The sum alone could hide one row read twice and another left out. Ids fails on a
        // duplicate, and the comparison of the sets finds a lost row.
        EXPECT_EQ(Ids("big", "id"), Keys("select id from dbo.Big"));
        // The append of the next round needs an empty target, or it would store the rows a second
        // time.
        servers_->RunCommand("rows", R"({"drop": "big"})");
    }

    // One process of the whole merge finds the collection equal to the table.
    std::string session = Session("Big", "LoadType=Merge\nKeyFields=id\nDestFields=id|v\n");
    // This time the ranges run one after the other, under a new job name, to fill the collection
    // again after the drop.
    for (int k = 1; k <= 4; ++k) {
        ASSERT_EQ(Run(session, "m.log", {"partition=" + std::to_string(k) + "/4", "job=again"}).ExitCode, 0)
            << LogText("m.log");
    }
    // No partition is given here: a process that loads only a range does not compare content, so
    // the check takes a run of the whole table.
    auto result = Run(session, "whole.log", {"verify=content"});
    EXPECT_EQ(result.ExitCode, 0) << LogText("whole.log");
    EXPECT_NE(LogText("whole.log").find("Content verified: 100000 documents equal"), std::string::npos)
        << LogText("whole.log");
}

TEST_F(PartitionedJobTest, RangesDrawnByTheFirstProcessHoldForTheOthersWhileRowsArrive) {
    std::string session = Session("Codes", "LoadType=Merge\nDestFields=code|n\n");
    // The second range goes first on purpose, to show that whichever process comes first draws the
    // ranges for the whole job.
    auto result = Run(session, "2.log", {"partition=2/3", "job=j1"});
    ASSERT_EQ(result.ExitCode, 0) << LogText("2.log");
    // Keys below the least and above the greatest the ranges were drawn on.
    servers_->RunSql("Rows", "insert into dbo.Codes values (N'a0', -1), (N'zz', 2000)\n");
    // The two new keys lie outside everything the ranges were drawn on, so they are loaded only if
    // the first range is open below and the last one open above.
    for (const char* k : {"1", "3"}) {
        result = Run(session, std::string(k) + ".log", {std::string("partition=") + k + "/3", "job=j1"});
        EXPECT_EQ(result.ExitCode, 0) << LogText(std::string(k) + ".log");
    }
    // The condition has an upper bound alone; a lower one would have shut out 'a0'.
    EXPECT_NE(LogText("1.log").find("Loading range 1 of 3 of Rows.dbo.Codes: code <= "), std::string::npos)
        << LogText("1.log");
    // With 'a0' and 'zz' among the keys, equality shows that both ends were loaded, and Ids shows
    // that no range overlaps another.
    EXPECT_EQ(Ids("codes", "code"), Keys("select code from dbo.Codes"));
}

TEST_F(PartitionedJobTest, WhatCannotBeSharedIsRefusedBeforeAnyRowIsRead) {
    struct Case {
        const char* Table;
        const char* Settings;
        std::vector<std::string> Params;
        const char* Message;
    };
    // One case for each reason to refuse: a load type that empties the target, a table without a
    // key, deletes judged from a share of the rows, no job name, and a range number above the
    // number of ranges. The messages are the beginnings of longer texts, so they are searched for
    // and not compared whole.
    const std::vector<Case> cases = {
        {"Codes", "LoadType=Replace\nDestFields=code|n\n", {"partition=1/2", "job=j"},
         "partition=1/2 cannot Replace collection codes: each range would empty it."},
        {"Heap", "LoadType=Append\nDestFields=x|y\n", {"partition=1/2", "job=j"},
         "partition=1/2 needs a key to split the rows of "},
        {"Codes", "LoadType=Merge\nSyncDeletes=1\nDestFields=code|n\n", {"partition=1/2", "job=j"},
         "SyncDeletes=1 cannot carry deletes over while this process loads range 1 of 2 of the rows"},
        {"Codes", "LoadType=Merge\nDestFields=code|n\n", {"partition=1/2"},
         "partition=1/2 needs the name of the job its processes share (job=ID"},
        {"Codes", "LoadType=Merge\nDestFields=code|n\n", {"partition=3/2", "job=j"},
         "partition=3/2 is not K/N: range K (from 1) of N ranges"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        auto result = Run(Session(c.Table, c.Settings), "refused.log", c.Params);
        EXPECT_EQ(result.ExitCode, 1) << LogText("refused.log");
        // Both outputs are joined because the test does not care which of them carries the
        // refusal.
        std::string said = LogText("refused.log") + result.Stderr;
        EXPECT_NE(said.find(c.Message), std::string::npos) << said;
        // A refusal that came after the first batch would have left documents here.
        EXPECT_EQ(servers_->Count("rows", LowerCase(c.Table)), 0);
    }
}

TEST_F(PartitionedJobTest, AJobsRangesAndARunOfTheWholeCollectionKeepEachOtherOut) {
    std::string session = Session("Codes", "LoadType=Merge\nDestFields=code|n\n");
    // A live claim as another machine's run would hold it.
    auto claim = [&](const std::string& id) {
        // The "_id" says what is claimed: "codes" is the whole collection, "codes [job j, range 1
        // of 2]" a single range. The expiry lies far ahead, so the claim stays live for as long as
        // the test runs.
        servers_->RunCommand("rows", R"({"insert": "stilbrook.locks", "documents": [{"_id": ")" + id +
                                         R"(", "host": "elsewhere", "user": "etl", "pid": 7, "since": {"$date": 0},)"
                                         R"( "expires": {"$date": 4102444800000}, "token": "t"}]})");
    };
    struct Case {
        const char* Claim;
        std::vector<std::string> Params;
        const char* Message;
    };
    // The three conflicts are a whole run against a claimed range, a range against a claimed
    // whole, and a range against a claim of the same range. Only the first two messages name what
    // the other run holds, as in the third it is the same thing.
    const std::vector<Case> cases = {
        {"codes [job j, range 1 of 2]", {},
         "is being loaded by another run (codes [job j, range 1 of 2]: user etl on elsewhere, process 7"},
        {"codes", {"partition=2/2", "job=j"},
         "(job j, range 2 of 2) is being loaded by another run (the whole collection: user etl on elsewhere"},
        {"codes [job j, range 2 of 2]", {"partition=2/2", "job=j"},
         "(job j, range 2 of 2) is being loaded by another run (user etl on elsewhere, process 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Claim);
        claim(c.Claim);
        auto result = Run(session, "kept.log", c.Params);
        EXPECT_EQ(result.ExitCode, 1) << LogText("kept.log");
        EXPECT_NE(LogText("kept.log").find(c.Message), std::string::npos) << LogText("kept.log");
        EXPECT_EQ(servers_->Count("rows", "codes"), 0);
        // The empty filter with limit 0 deletes all claims, so that the next case meets only its
        // own.
        servers_->RunCommand("rows", R"({"delete": "stilbrook.locks", "deletes": [{"q": {}, "limit": 0}]})");
    }
    // The other range of the same job goes on beside a claim of the first.
    claim("codes [job j, range 1 of 2]");
    // Two different ranges of one job do not conflict, so this run must succeed although the claim
    // of the first range is still live.
    auto result = Run(session, "beside.log", {"partition=2/2", "job=j"});
    EXPECT_EQ(result.ExitCode, 0) << LogText("beside.log");
    EXPECT_GT(servers_->Count("rows", "codes"), 0);
}

TEST_F(PartitionedJobTest, OneProcessLoadsATableInRangesSideBySideAsOneReaderWould) {
    // A null Ranges means that a single reader is expected and that the log must not mention
    // ranges.
    struct Case {
        const char* Settings;
        std::vector<std::string> Params;
        const char* Ranges;
    };
    // The split is asked for in the session (Partitions) in the first and last case, and on the
    // command line (partitions) in the two between.
    const std::vector<Case> cases = {
        {"LoadType=Merge\nKeyFields=id\nPartitions=4\n", {}, "Verified: Big into big in 4 ranges, 100000 rows read, "
                                                               "100000 written, 0 rejected"},
        {"LoadType=Append\nKeyFields=id\n", {"partitions=3"},
         "Verified: Big into big in 3 ranges, 100000 rows read, 100000 written, 0 rejected"},
        // Too few rows for the command line's split: one reader.
        {"LoadType=Merge\nKeyFields=id\n", {"partitions=3", "workers=2"}, nullptr},
        {"LoadType=Replace\nKeyFields=id\nPartitions=2\n", {}, "Verified: Big into big in 2 ranges, 100000 rows "
                                                                 "read, 100000 written, 0 rejected"},
    };
    // With 100000 rows in the table, a minimum of 50000 permits the command line's split in the
    // second case.
    std::ofstream(dirs_.DataHome() + "/Stilbrook/config.ini", std::ios::trunc)
        << "[Convert]\nMongoBatchSize=500\nPartitionMinRows=50000\n";
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Settings);
        // True for the third case only, after which n is 3. The higher minimum of 200000 stays in
        // force for the fourth case too, which still loads in two ranges because its split is set
        // in the session.
        if (n++ == 2) {
            std::ofstream(dirs_.DataHome() + "/Stilbrook/config.ini", std::ios::trunc)
                << "[Convert]\nMongoBatchSize=500\nPartitionMinRows=200000\n";
        }
        // Empties the collection before each case; otherwise the append would add to the documents
        // of the merge before it.
        servers_->RunCommand("rows", R"({"delete": "big", "deletes": [{"q": {}, "limit": 0}]})");
        std::string name = "in" + std::to_string(n) + ".log";
        auto result = Run(Session("Big", std::string(c.Settings) + "DestFields=id|v\n"), name, c.Params);
        std::string log = LogText(name);
        EXPECT_EQ(result.ExitCode, 0) << log;
        if (c.Ranges != nullptr) {
            EXPECT_NE(log.find(c.Ranges), std::string::npos) << log;
            EXPECT_NE(log.find("Loading range 2 of "), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("Loading range "), std::string::npos) << log;
        }
        // The total has to be the whole table's, however many ranges read it.
        EXPECT_NE(log.find("] Total Convert Records: 100000\r\n"), std::string::npos) << log;
        EXPECT_EQ(Ids("big", "id"), Keys("select id from dbo.Big"));
    }
}

TEST_F(PartitionedJobTest, TheRangesOfAReplaceGoInPlaceTogetherOrNotAtAll) {
    servers_->RunSql("Rows", test::BigTableSql("Large", 300000));
    // Negative ids do not occur in the source, so these two documents tell whether the old content
    // is still in place.
    servers_->RunCommand("rows", R"({"insert": "large", "documents": [{"id": -1, "old": true}, {"id": -2, "old": true}]})");
    std::string session = Session("Large", "LoadType=Replace\nKeyFields=id\nPartitions=4\nDestFields=id|v\n");

    // Stopped while the ranges load: nothing goes in place.
    auto stopped = StopHalfWay(session, "stopped.log", "stilbrook.staging.large", 100000, SIGTERM);
    std::string stoppedLog = LogText("stopped.log");
    // The wait was for documents in the staging collection, so the signal came while the ranges
    // were loading and before anything was put in place.
    EXPECT_EQ(stopped.ExitCode, 1) << stoppedLog;
    EXPECT_NE(stoppedLog.find("Collection rows.large is left as it was"), std::string::npos) << stoppedLog;
    EXPECT_EQ(servers_->Count("rows", "large"), 2) << "the old documents stay";
    // A replace split into ranges drops its staging collection when it is stopped, whereas one
    // with a single reader keeps it for a resume.
    EXPECT_EQ(servers_->Count("rows", "stilbrook.staging.large"), 0) << "the staging collection is dropped";

    auto result = Run(session, "whole.log", {});
    std::string log = LogText("whole.log");
    EXPECT_EQ(result.ExitCode, 0) << log;
    EXPECT_NE(log.find("Verified: Large into large in 4 ranges, 300000 rows read, 300000 written, 0 rejected"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Verified: the collection holds 300000 documents, 300000 were written into it by its ranges"),
              std::string::npos)
        << log;
    // The first line naming this staging collection must also be the last line naming any, which
    // holds when the ranges share one.
    EXPECT_EQ(log.find("Loading into rows.stilbrook.staging.large"), log.rfind("Loading into rows.stilbrook.staging"))
        << "one staging collection for the four ranges\n" << log;
    // The comparison also shows that the two old documents with negative ids are gone.
    EXPECT_EQ(Ids("large", "id"), Keys("select id from dbo.Large"));
    EXPECT_EQ(servers_->Count("rows", "stilbrook.staging.large"), 0);

    // The processes of a job cannot share one: refused as before.
    auto job = Run(Session("Large", "LoadType=Replace\nKeyFields=id\nDestFields=id|v\n"), "job.log",
                   {"partition=1/2", "job=nightly"});
    // Ranges within one process can share a staging collection and go in place together; separate
    // processes of a job cannot, so the same load type is refused here.
    EXPECT_EQ(job.ExitCode, 1) << LogText("job.log");
    EXPECT_NE(LogText("job.log").find("cannot Replace collection large: each range would empty it"), std::string::npos)
        << LogText("job.log");
}

TEST_F(PartitionedJobTest, AMergeKilledHalfWayGoesOnFromItsCheckpointWithResume) {
    servers_->RunSql("Rows", test::BigTableSql("Large", 300000));
    std::string session = Session("Large", "LoadType=Merge\nKeyFields=id\nDestFields=id|v\n");
    auto killed = test::RunProcessWatching(
        STILBROOK_BINARY,
        [&] {
            std::vector<std::string> arguments{"session=" + session, "logfile=" + dirs_.File("killed.log")};
            for (const auto& param : servers_->LogonParams("Rows", "rows")) arguments.push_back(param);
            return arguments;
        }(),
        dirs_.Environment(), [&](pid_t pid) {
            servers_->AwaitDocuments("rows", "large", 150000);
            test::KillAtOnce(pid);
        });
    // The process runner reports -1 for a process that a signal ended, so another value means that
    // it ended by itself.
    ASSERT_EQ(killed.ExitCode, -1) << "killed by the signal\n" << LogText("killed.log");
    std::int64_t left = servers_->Count("rows", "large");
    // If the load had finished before the kill, there would be nothing to resume and the checks
    // below would not apply.
    ASSERT_LT(left, 300000) << "the run was killed before its end";

    TMongoClient client({"127.0.0.1", servers_->Mongo().Port(), "rows", "", ""});
    TBsonDocument checkpoint;
    {
        TMongoQuery query(client, "stilbrook.state",
                          TBsonDocument::FromJson(R"({"_id": "checkpoint of rows.large <- Rows.dbo.Large"})"),
                          TBsonDocument());
        ASSERT_TRUE(query.Next(checkpoint)) << "the killed run kept a checkpoint";
    }
    // A BSON array is keyed by position, so "0" is the first key column; its value is kept as
    // text.
    std::int64_t after = std::stoll(checkpoint.GetArray("key").GetString("0"));
    // The ids run from 1 without gaps and are read in order, so a checkpoint at id N needs at
    // least N documents in the collection.
    EXPECT_LE(after, left) << "a checkpoint names only rows the target took";
    EXPECT_GE(after, 100000) << "kept every few batches";

    // The killed run could not give its claim back.
    servers_->ExpireLease("rows", "large");
    auto result = Run(session, "resumed.log", {"resume=1", "verify=content"});
    std::string log = LogText("resumed.log");
    EXPECT_EQ(result.ExitCode, 0) << log;
    EXPECT_NE(log.find("Resuming Rows.dbo.Large after id = " + std::to_string(after) + ": the run that stopped had "),
              std::string::npos)
        << log;
    // A checkpoint at id 140000, for example, leaves 160000 rows to read. A higher number would
    // mean that the resumed run started over.
    EXPECT_NE(log.find("Verified: " + std::to_string(300000 - after) + " rows read, "), std::string::npos) << log;
    // The content check covers the whole table, the rows before the checkpoint included, although
    // this run read only the rest.
    EXPECT_NE(log.find("Content verified: 300000 documents equal"), std::string::npos) << log;
    EXPECT_EQ(servers_->Count("rows", "large"), 300000);
    // The same query found the checkpoint before the resume; now it must find none, or a later
    // resume would skip rows of a finished load.
    TMongoQuery gone(client, "stilbrook.state",
                     TBsonDocument::FromJson(R"({"_id": "checkpoint of rows.large <- Rows.dbo.Large"})"),
                     TBsonDocument());
    EXPECT_FALSE(gone.Next(checkpoint)) << "a finished item leaves no checkpoint";
}

TEST_F(PartitionedJobTest, AnAppendKilledHalfWayRemovesWhatItWroteAfterItsCheckpointAndGoesOn) {
    // Every 10,000th row is rejected, in both halves of the load.
    KeyedTable("Large", test::BigTableSql("Loose", 300000, true));
    // Documents the collection held before the load, with keys the load
    // also writes: the resumed run must leave them be.
    for (const char* earlier : {R"({"_id": {"$oid": "5e0be1000000000000000001"}, "id": 299999, "v": "earlier"})",
                                R"({"_id": {"$oid": "5e0be1000000000000000002"}, "id": 3, "v": "earlier"})"}) {
        // The ids 299999 and 3 lie near the two ends of the table. Removing documents by key alone
        // would take the first of them along with the killed run's.
        servers_->RunCommand("rows", std::string(R"({"insert": "large", "documents": [)") + earlier + "]}");
    }
    std::string session = Session("Large", "LoadType=Append\nDestFields=id|v\n");
    // The count waited for includes the two earlier documents.
    auto killed = StopHalfWay(session, "killed.log", "large", 150000, SIGKILL);
    ASSERT_EQ(killed.ExitCode, -1) << "killed by the signal\n" << LogText("killed.log");
    TBsonDocument checkpoint;
    ASSERT_TRUE(Checkpoint("Large", checkpoint)) << "the killed run kept a checkpoint";
    EXPECT_EQ(checkpoint.GetString("load"), "append");
    // The rejected ids are 1, 10001, 20001 and so on, so (after + 9999) / 10000 counts those up to
    // the checkpoint. With after = 150000 that is 15, which leaves 149985 rows stored; a
    // collection of 150487 documents, less the 2 earlier ones, then holds 500 beyond the
    // checkpoint.
    std::int64_t after = std::stoll(checkpoint.GetArray("key").GetString("0"));
    // What the killed run wrote past its checkpoint: its documents but those
    // of the rows up to the checkpoint (every 10,000th rejected).
    std::int64_t beyond = servers_->Count("rows", "large") - 2 - (after - (after + 9999) / 10000);

    servers_->ExpireLease("rows", "large");
    auto result = Run(session, "resumed.log", {"resume=1"});
    std::string log = LogText("resumed.log");
    // Exit code 2 stands for a run that went through but rejected rows, as opposed to 1 for one
    // that failed.
    EXPECT_EQ(result.ExitCode, 2) << "rows were rejected\n" << log;
    EXPECT_NE(log.find("Resuming Rows.dbo.Large after id = " + std::to_string(after)), std::string::npos) << log;
    // When the kill came right at a checkpoint there is nothing to remove, and the line has to end
    // straight after the collection's name.
    EXPECT_NE(log.find("Going on appending to rows.large" +
                       (beyond > 0 ? ": " + std::to_string(beyond) + " documents the run that stopped wrote after "
                                                                     "its checkpoint were removed"
                                   : std::string("\r\n"))),
              std::string::npos)
        << "beyond the checkpoint: " << beyond << "\n" << log;
    std::int64_t rejectedAfter = 0;
    // Counts the rejected ids this run meets itself. With after = 150000 these are 150001 to
    // 290001, so 15 of the 150000 rows read are rejected and 149985 written.
    for (std::int64_t id = 1; id <= 300000; id += 10000) rejectedAfter += id > after ? 1 : 0;
    EXPECT_NE(log.find("Verified: " + std::to_string(300000 - after) + " rows read, " +
                       std::to_string(300000 - after - rejectedAfter) + " written, " + std::to_string(rejectedAfter) +
                       " rejected"),
              std::string::npos)
        << log;

    // Every row stored once, beside what was there before.
    std::multiset<std::int64_t> loaded;
    // The earlier documents are counted apart, since their ids 3 and 299999 would otherwise look
    // like rows stored twice in the multiset.
    int earlier = 0;
    for (const auto& document : servers_->Documents("rows", "large")) {
        if (document.TypeOf("v") == TBsonType::Utf8 && document.GetString("v") == "earlier") {
            ++earlier;
            continue;
        }
        loaded.insert(document.GetInt64("id"));
    }
    EXPECT_EQ(earlier, 2);
    // One id in 10000 is rejected, which makes 30 of the 300000.
    EXPECT_EQ(loaded.size(), 300000u - 30u);
    EXPECT_EQ(std::set<std::int64_t>(loaded.begin(), loaded.end()).size(), loaded.size()) << "no row stored twice";
    // Id 1 is the first rejected row, 2 the first one stored and 300000 the last, so both ends of
    // the load are covered.
    EXPECT_EQ(loaded.count(1), 0u);
    EXPECT_EQ(loaded.count(2), 1u);
    EXPECT_EQ(loaded.count(300000), 1u);

    // The rejected-rows file goes on after the killed run's rows: each
    // rejected row once, in order.
    std::string bad = test::FileText(dirs_.Home() + "/Documents/Stilbrook/Rows.dbo.Large_bad.csv");
    // The byte order mark of UTF-8 stands once, at the start of the file. A resumed run that wrote
    // it again, or began the file anew, would break the comparison.
    std::string expected = "\xEF\xBB\xBF";
    for (int id = 1; id <= 300000; id += 10000) expected += "\"" + std::to_string(id) + "\",\"{not json}\"\r\n";
    EXPECT_EQ(bad, expected);
    EXPECT_FALSE(Checkpoint("Large", checkpoint)) << "a finished item leaves no checkpoint";
}

TEST_F(PartitionedJobTest, AStoppedReplaceKeepsItsStagingCollectionForResumeToGoOnWith) {
    KeyedTable("Large", test::BigTableSql("Loose", 300000));
    // As in the test with ranges, negative ids mark the old content, which must stay until the
    // load is complete.
    servers_->RunCommand("rows", R"({"insert": "large", "documents": [{"id": -1, "old": true}, {"id": -2, "old": true}]})");
    std::string session = Session("Large", "LoadType=Replace\nDestFields=id|v\n");
    auto stopped = StopHalfWay(session, "stopped.log", "stilbrook.staging.large", 150000, SIGTERM);
    std::string stoppedLog = LogText("stopped.log");
    EXPECT_NE(stopped.ExitCode, 0) << stoppedLog;
    // The session sets no Partitions, so one reader loads the table and its position is a single
    // key from which a resume can go on.
    EXPECT_NE(stoppedLog.find("The staging collection stilbrook.staging.large is kept: resume=1 goes on loading it"),
              std::string::npos)
        << stoppedLog;
    EXPECT_EQ(servers_->Count("rows", "large"), 2) << "the collection is left as it was";
    std::int64_t staged = servers_->Count("rows", "stilbrook.staging.large");
    // Only a lower bound, because the load went on between the count that was waited for and the
    // signal.
    EXPECT_GE(staged, 150000);
    TBsonDocument checkpoint;
    ASSERT_TRUE(Checkpoint("Large", checkpoint));
    // Tells a resume that the rows loaded so far are in the staging collection and not yet in the
    // target.
    EXPECT_TRUE(checkpoint.GetBool("staged"));

    auto result = Run(session, "resumed.log", {"resume=1", "verify=count,content"});
    std::string log = LogText("resumed.log");
    EXPECT_EQ(result.ExitCode, 0) << log;
    // No lease is expired before this resume: a run stopped by SIGTERM gives its claim back
    // itself.
    EXPECT_NE(log.find("Going on loading rows.stilbrook.staging.large: it keeps the "), std::string::npos) << log;
    EXPECT_NE(log.find("Content verified: 300000 documents equal"), std::string::npos) << log;
    EXPECT_NE(log.find("Verified: the collection holds 300000 documents, 300000 were written into it"),
              std::string::npos)
        << log;
    // Exactly 300000 also means that the two old documents went when the new ones were put in
    // place.
    EXPECT_EQ(servers_->Count("rows", "large"), 300000);
    EXPECT_EQ(servers_->Count("rows", "stilbrook.staging.large"), 0);
    EXPECT_FALSE(Checkpoint("Large", checkpoint));
}

TEST_F(PartitionedJobTest, OnlyLoadsByAClusteredIntegerKeyOrMergesGoOnFromWhereTheyStopped) {
    // SQL Server orders text by its collation, MongoDB by bytes: what an
    // append wrote after a checkpoint could not be found by the key. And a
    // key the rows are not stored in the order of would cost a sort.
    servers_->RunSql("Rows", "create table dbo.Side (id int primary key nonclustered, n int)\n"
                             "insert into dbo.Side select i, i from dbo.D\n");
    struct Case {
        const char* Table;
        const char* Settings;
        std::int64_t Rows;
    };
    // Codes has a text key and Side an integer key that is not clustered, while Big gets its key
    // from the session's KeyFields. Side holds one row for each of the ten digits.
    for (const Case& c : {Case{"Codes", "LoadType=Append\nDestFields=code|n\n", 1000},
                          Case{"Side", "LoadType=Replace\nDestFields=id|n\n", 10},
                          Case{"Big", "LoadType=Append\nKeyFields=id\nDestFields=id|v\n", kBigRows}}) {
        SCOPED_TRACE(c.Table);
        auto result = Run(Session(c.Table, c.Settings), "resume.log", {"resume=1"});
        std::string log = LogText("resume.log");
        // Asking for a resume that is not possible is no error: the run says so and loads
        // everything from the start.
        EXPECT_EQ(result.ExitCode, 0) << log;
        EXPECT_NE(log.find("resume=1: Rows.dbo." + std::string(c.Table) + " is read as it would be: only merges, and "
                           "loads by a clustered integer primary key, go on"),
                  std::string::npos)
            << log;
        TBsonDocument checkpoint;
        // Without a checkpoint, a later resume cannot take up a position that does not hold for
        // these loads.
        EXPECT_FALSE(Checkpoint(c.Table, checkpoint));
        EXPECT_EQ(servers_->Count("rows", LowerCase(c.Table)), c.Rows);
    }
}

TEST_F(PartitionedJobTest, APartLoadFindsItsWindowByTheKeyOnTheServer) {
    // Brings its own LoadRowsType, so Session adds no "All".
    auto result = Run(Session("Codes", "LoadType=Replace\nLoadRowsType=Part\nSkipRows=990\nLoadRows=5\n"
                                       "DestFields=code|n\n"),
                      "part.log", {});
    std::string log = LogText("part.log");
    EXPECT_EQ(result.ExitCode, 0) << log;
    std::set<std::string> window;
    // The server works out the expected window, because the codes sort as text: the row after the
    // first 990 is not m990.
    for (const auto& row : servers_->QueryRows("Rows", "select code from dbo.Codes order by code "
                                                       "offset 990 rows fetch next 5 rows only")) {
        window.insert(*row[0]);
    }
    // Stops the test when the window is short, since its first element is dereferenced below.
    ASSERT_EQ(window.size(), 5u);
    EXPECT_EQ(Ids("codes", "code"), window);
    EXPECT_NE(log.find("Skipping the first 990 rows of Rows.dbo.Codes in the order of code, on the server: reading "
                       "code >= " + *window.begin()),
              std::string::npos)
        << log;
    // Only the five rows of the window are read; the 990 before them are skipped on the server and
    // not fetched and thrown away.
    EXPECT_NE(log.find("Verified: 5 rows read, 5 written, 0 rejected\r\n"), std::string::npos) << log;

    // A window past the last row fails as it always has.
    result = Run(Session("Codes", "LoadType=Replace\nLoadRowsType=Part\nSkipRows=1000\nLoadRows=5\n"
                                  "DestFields=code|n\n"),
                 "past.log", {});
    // Skipping 1000 of 1000 rows is the smallest skip that leaves nothing to load, so this tests
    // the very edge.
    EXPECT_EQ(result.ExitCode, 1) << LogText("past.log");
    EXPECT_NE(LogText("past.log").find("Skip rows (1000) >= Total rows (1000)"), std::string::npos) << LogText("past.log");
    // The five documents are those of the first window. A replace that fails must not empty its
    // target.
    EXPECT_EQ(servers_->Count("rows", "codes"), 5) << "the collection stays as it was";
}

TEST_F(PartitionedJobTest, AMergeOfABatchQueryIsReadAsWrittenAndKeepsNoCheckpoint) {
    std::string path = dirs_.File("batch.ulq");
    // The Sql setting holds two statements, so the text cannot be wrapped as a subquery to add a
    // condition or an order on the key; it has to be sent as it stands.
    std::ofstream(path, std::ios::trunc)
        << "[Convert]\nConvertType=QueryToMongoCollection\nSourceType=Query\nDestType=MongoCollection\n"
           "Sql=set nocount on{<br>}select code, n from dbo.Codes\nCollection=batch\nLoadType=Merge\nKeyFields=code\n"
           "DestFields=code|n\nLoadRowsType=All\nErrorsToAllow=0\n";
    auto result = Run(path, "batch.log", {});
    EXPECT_EQ(result.ExitCode, 0) << LogText("batch.log");
    EXPECT_NE(LogText("batch.log").find("Verified: 1000 rows read, 1000 written (1000 inserted"), std::string::npos)
        << LogText("batch.log");
    EXPECT_EQ(servers_->Count("rows", "batch"), 1000);
}

TEST_F(PartitionedJobTest, EachRangeOfAnIncrementalMergeKeepsItsOwnMark) {
    std::string session = Session("Codes", "LoadType=Merge\nIncrementalColumn=n\nDestFields=code|n\n");
    for (const char* k : {"1", "2"}) {
        // verify=content is asked for only to see it declined: the collection holds other ranges'
        // documents too, which this process never read.
        auto result = Run(session, "r.log", {std::string("partition=") + k + "/2", "job=nightly", "verify=content"});
        EXPECT_EQ(result.ExitCode, 0) << LogText("r.log");
        EXPECT_NE(LogText("r.log").find("Content not compared: this process loads range " + std::string(k) + " of 2"),
                  std::string::npos)
            << LogText("r.log");
    }
    TMongoClient client({"127.0.0.1", servers_->Mongo().Port(), "rows", "", ""});
    for (const char* k : {"1", "2"}) {
        // The range is part of the mark's name, so the second process neither reads nor overwrites
        // the mark of the first.
        auto mark = TLoadState(client).Read(std::string("rows.codes <- Rows.dbo.Codes (range ") + k + " of 2)");
        ASSERT_TRUE(mark) << k;
        // Both marks are 999, the greatest n in the whole table, although the row m999 falls into
        // one range only. A mark is therefore not the greatest value its own range loaded.
        EXPECT_EQ(mark->Value, "999");
    }
    // A run of the whole table looks under the name without a range and must find no mark there,
    // or it would leave out rows on the strength of a partial load.
    EXPECT_FALSE(TLoadState(client).Read("rows.codes <- Rows.dbo.Codes"));
    EXPECT_EQ(servers_->Count("rows", "codes"), 1000);
}

}  // namespace
}  // namespace stilbrook
