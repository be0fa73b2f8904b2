/*
 * Runs the built executable as a child process, again and again, against a SQL Server source and a
 * MongoDB target, and judges each run by its exit code, its log, the stored documents and the mark
 * kept for the next run. A test writes a session file, passes it to Run, alters the source through
 * RunSql and runs again. The steps within a test depend on one another: each expected count
 * follows from what changed since the last recorded mark. The log is replaced by every Run, so its
 * assertions belong before the next one.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "E2eServers.h"
#include "mongo/BsonDocument.h"
#include "mongo/LoadState.h"
#include "mongo/MongoClient.h"
#include "sqlserver/SqlServerRegistration.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniScript.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

/// "Merge" loads and incremental reads run again and again through the
/// executable, as a nightly job does: after every run the collection is
/// compared, document by document, with the table as SQL Server holds it.
class NightlyMergeTest : public ::testing::Test {
protected:
    static constexpr const char* kSqlPassword = "nightly-secret";

    static void SetUpTestSuite() { RegisterSqlServerClasses(); }

    // Builds the servers and the source table anew for each test, so the counts in a test start
    // from exactly 1000 rows and no documents. The ids run from 1 to 1000 and qty is the last
    // digit of id - 1: id 100 comes from a=0, b=9, c=9 and has qty 9. The digits table dbo.D stays
    // in place, and later statements select from it too.
    void SetUp() override {
        servers_ = std::make_unique<test::E2eServers>(kSqlPassword);
        // 1000 items, each at version 1.
        servers_->RunSql("Rows", std::string(test::kDigitsSql) +
                                     "create table dbo.Items (id int not null primary key, name nvarchar(40), "
                                     "qty int, version int not null)\n"
                                     "insert into dbo.Items select a.i*100+b.i*10+c.i+1, 'item ' + "
                                     "cast(a.i*100+b.i*10+c.i+1 as nvarchar(10)), c.i, 1 "
                                     "from dbo.D a, dbo.D b, dbo.D c\n");
        // An ofstream creates a file but no directories, so this must come before config.ini is
        // written.
        std::filesystem::create_directories(dirs_.DataHome() + "/Stilbrook");
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before a child process starts.
        std::ofstream(dirs_.DataHome() + "/Stilbrook/config.ini") << "[Convert]\nMongoBatchSize=100\n";
    }

    void TearDown() override { servers_.reset(); }

    // Writes a table session and returns its path. Each call overwrites the same items.uld, so a
    // path returned earlier then leads to the newer text. Every line of `extra` must end with a
    // newline, since the default lines are appended straight after it.
    std::string Session(const std::string& extra) {
        std::string path = dirs_.File("items.uld");
        // A key of `extra` stands in for the one it names below.
        std::string text = "[Convert]\n" + extra;
        for (std::string line : {"ConvertType=TableToMongoCollection", "SourceType=Table", "DestType=MongoCollection",
                                 "SourceSchema=dbo", "SourceTable=Items", "Collection=items", "LoadType=Merge",
                                 "LoadRowsType=All", "ErrorsToAllow=50", "DestFields=id|name|qty|version"}) {
            // The text up to and including "=" is searched for in `extra`. With
            // "SourceTable=NoKey\n" the default "SourceTable=Items" is left out and the other
            // defaults stay. The search is not tied to the start of a line, so a key that ends in
            // a default key's name would suppress that default as well.
            if (extra.find(line.substr(0, line.find('=') + 1)) == std::string::npos) text += line + "\n";
        }
        std::ofstream(path, std::ios::trunc) << text;
        return path;
    }

    // Runs the executable once to its end and returns its result. `more` adds parameters for this
    // run alone, such as full=1, without touching the session file; `whileRunning` is given the
    // process id so that a test can act on the run in progress.
    test::ProcessResult Run(const std::string& session, const std::vector<std::string>& more = {},
                            const std::function<void(pid_t)>& whileRunning = {}) {
        // Without this, Logged could find a message of the run before and pass for the wrong
        // reason.
        std::filesystem::remove(Log());
        std::vector<std::string> arguments{"session=" + session, "logfile=" + Log()};
        for (const auto& param : servers_->LogonParams("Rows", "rows")) arguments.push_back(param);
        arguments.insert(arguments.end(), more.begin(), more.end());
        // An empty std::function throws when called, so a lambda that does nothing takes its
        // place.
        return test::RunProcessWatching(STILBROOK_BINARY, arguments, dirs_.Environment(),
                                        whileRunning ? whileRunning : [](pid_t) {});
    }

    std::string Log() const { return dirs_.File("run.log"); }
    std::string LogText() const { return test::FileText(Log()); }
    bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }

    /// Every row of dbo.Items is one document of "items" with the row's
    /// values, its id as "_id", and there is no other document.
    void ExpectCollectionEqualsTable() const {
        // Compares in three steps: no key occurs twice among the documents, there are as many
        // documents as rows, and each row finds its document. Together these rule out both missing
        // and surplus documents. An ASSERT that fails here leaves only this function; the calling
        // test goes on.
        auto rows = servers_->QueryRows("Rows", "select id, name, qty, version from dbo.Items");
        std::map<std::int64_t, TBsonDocument> documents;
        for (auto& document : servers_->Documents("rows", "items")) {
            // The id is read before the document is moved into the map.
            std::int64_t id = document.GetInt64("_id");
            EXPECT_TRUE(documents.emplace(id, std::move(document)).second) << "a second document of key " << id;
        }
        ASSERT_EQ(documents.size(), rows.size());
        for (const auto& row : rows) {
            // The values of a row are dereferenced without a check, which relies on every inserted
            // item having a name, qty and version.
            std::int64_t id = std::stoll(*row[0]);
            auto found = documents.find(id);
            ASSERT_NE(found, documents.end()) << "no document of key " << id;
            const TBsonDocument& document = found->second;
            EXPECT_EQ(document.GetInt64("id"), id);
            EXPECT_EQ(document.GetString("name"), *row[1]) << id;
            EXPECT_EQ(std::to_string(document.GetInt64("qty")), *row[2]) << id;
            EXPECT_EQ(std::to_string(document.GetInt64("version")), *row[3]) << id;
        }
    }

    // Reads the mark from MongoDB through a client of its own, so it sees what the child process
    // left there and nothing cached in the test. The key names the target collection and then the
    // source table. The result is empty if no run has recorded a mark, so check it before using
    // Value.
    std::optional<TLoadState::TMark> StoredMark() const {
        TMongoClient client({"127.0.0.1", servers_->Mongo().Port(), "rows", "", ""});
        return TLoadState(client).Read("rows.items <- Rows.dbo.Items");
    }

    /// Ten rows changed, five added: all of them at version 2.
    void ChangeRows() const {
        // In the table of SetUp, id % 100 = 0 meets the ids 100, 200, ... 1000, and the new ids
        // are 2000 to 2004. Rows a test has added with such ids are changed as well. A run that
        // had recorded mark 1 therefore has 10 + 5 = 15 rows to read.
        servers_->RunSql("Rows",
                         "update dbo.Items set qty = qty + 100, version = 2 where id % 100 = 0\n"
                         "insert into dbo.Items select 2000 + i, N'new ' + cast(i as nvarchar(10)), i, 2 "
                         "from dbo.D where i < 5\n");
    }

    test::IsolatedUserDirs dirs_;
    // Held by pointer because the servers are started in SetUp and ended in TearDown, once per
    // test.
    std::unique_ptr<test::E2eServers> servers_;
};

// Follows one mark through five runs: none recorded, then 1, then 2, and from there unchanged. The
// first run takes every row up to the greatest version present; later ones read only above the
// mark.
TEST_F(NightlyMergeTest, AMergeRunAgainReadsOnlyWhatChangedAndKeepsOneDocumentPerKey) {
    std::string session = Session("IncrementalColumn=version\n");
    auto result = Run(session);
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("Reading every row of Rows.dbo.Items with version <= 1 (no earlier run)")) << LogText();
    EXPECT_TRUE(Logged("Verified: 1000 rows read, 1000 written (1000 inserted, 0 updated, 0 unchanged), 0 rejected"))
        << LogText();
    EXPECT_TRUE(Logged("Recorded the mark version = 1 of Rows.dbo.Items for the next run")) << LogText();
    ExpectCollectionEqualsTable();

    ChangeRows();
    result = Run(session, {"verify=count"});
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("Reading rows of Rows.dbo.Items with version > 1 and version <= 2")) << LogText();
    EXPECT_TRUE(Logged("Verified: 15 rows read, 15 written (5 inserted, 10 updated, 0 unchanged), 0 rejected"))
        << LogText();
    // 1000 documents and 5 inserted ones; the 10 updates add none.
    EXPECT_TRUE(Logged("Verified: the collection holds 1005 documents, 1005 expected after the merge")) << LogText();
    ExpectCollectionEqualsTable();
    // Stops the test before an empty optional is dereferenced in the next line.
    ASSERT_TRUE(StoredMark());
    EXPECT_EQ(StoredMark()->Value, "2");

    // Nothing is above version 2, so the range is empty. That is a success with zero counts, not
    // an error.
    result = Run(session);
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("Verified: 0 rows read, 0 written (0 inserted, 0 updated, 0 unchanged), 0 rejected"))
        << LogText();

    // full=1 ignores the mark and reads all 1005 rows. That all are "unchanged" shows that a merge
    // tells an equal document from an altered one instead of counting every match as an update.
    result = Run(session, {"full=1"});
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("full=1: reading every row of Rows.dbo.Items")) << LogText();
    EXPECT_TRUE(Logged("Verified: 1005 rows read, 1005 written (0 inserted, 0 updated, 1005 unchanged), 0 rejected"))
        << LogText();
    ExpectCollectionEqualsTable();

    // The rows of the highest version gone, the greatest value is below the
    // mark: the mark stays.
    servers_->RunSql("Rows", "delete from dbo.Items where version = 2\n");
    result = Run(session);
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("Verified: 0 rows read")) << LogText();
    // Had the mark dropped back to 1, rows the collection already reflects would be read again.
    // The collection is not compared here: the session sets no SyncDeletes, and the 15 deleted
    // rows have left the table.
    EXPECT_EQ(StoredMark()->Value, "2");
}

// A mark may be recorded only when a run is complete. The killed run has written part of its rows,
// and because the mark still says 1, the next run reads the whole range again; merging by key
// makes the repetition harmless.
TEST_F(NightlyMergeTest, ARunKilledInTheMiddleLeavesTheMarkAndTheNextRunMendsIt) {
    // Enough rows, and wide enough, that the run is caught while it writes.
    servers_->RunSql("Rows", "insert into dbo.Items select 10000 + a.i*10000+b.i*1000+c.i*100+d.i*10+e.i, 'more', "
                             "e.i, 1 from dbo.D a, dbo.D b, dbo.D c, dbo.D d, dbo.D e\n");
    std::string session = Session("IncrementalColumn=version\n");
    ASSERT_EQ(Run(session).ExitCode, 0) << LogText();
    // Here the condition id % 100 = 0 also meets 1000 of the 100000 added rows. The statement
    // below sets all of those to version 2 anyway, so the range to read holds 10 + 5 + 100000 =
    // 100015 rows.
    ChangeRows();
    // The 38 letters fit nvarchar(40) and make a name no other row has, which lets the watcher
    // count the documents this run has rewritten.
    servers_->RunSql("Rows", "update dbo.Items set name = '" + std::string(38, 'c') +
                                 "', version = 2 where id >= 10000\n");

    std::int64_t changedWhenKilled = -1;
    auto result = Run(session, {}, [&](pid_t run) {
        TMongoClient client({"127.0.0.1", servers_->Mongo().Port(), "rows", "", ""});
        TBsonDocument count = TBsonDocument::FromJson("{\"count\": \"items\"}");
        count.AppendDocument("query", TBsonDocument::FromJson("{\"name\": \"" + std::string(38, 'c') + "\"}"));
        // Polls until at least 1000 documents carry the new name, or for 3000 rounds of 10 ms,
        // about 30 seconds plus the time of the counts. Only then is the process killed, so that
        // some of the work is done and some is not.
        for (int i = 0; i < 3000 && changedWhenKilled < 1000; ++i) {
            changedWhenKilled = client.RunCommand(count).GetInt64("n");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        test::KillAtOnce(run);
    });
    ASSERT_EQ(result.ExitCode, -1) << "killed";
    // A count of 100000 would mean that every wide row had been written before the kill, and the
    // test would no longer show an interrupted run.
    ASSERT_LT(changedWhenKilled, 100000) << "the run was killed before it was done";
    ASSERT_TRUE(StoredMark());
    EXPECT_EQ(StoredMark()->Value, "1") << "the killed run recorded no mark";
    // A killed process cannot give up its lease itself, so the test lets it expire before the next
    // run on the same collection.
    servers_->ExpireLease("rows", "items");

    result = Run(session);
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("Reading rows of Rows.dbo.Items with version > 1 and version <= 2")) << LogText();
    // The text stops at the bracket because the split into inserted, updated and unchanged depends
    // on how far the killed run came. Only the sum is fixed.
    EXPECT_TRUE(Logged("Verified: 100015 rows read, 100015 written (")) << LogText();
    // 1000 + 100000 rows from before and the 5 new ones. Rows written twice, once by each run,
    // still have one document.
    EXPECT_EQ(servers_->Count("rows", "items"), 101005) << "no key twice";
    EXPECT_EQ(StoredMark()->Value, "2");
    ExpectCollectionEqualsTable();
}

// Each case is a session that contradicts itself or its source. Exit code 1, no "rows read" in the
// log and an empty collection together show that the refusal comes before the load. The cases
// share one collection, so a case that wrote anything would also fail those after it.
TEST_F(NightlyMergeTest, ALoadThatCannotBeDoneIsRefusedBeforeAnyRowIsRead) {
    servers_->RunSql("Rows", "create table dbo.NoKey (a int, b nvarchar(10))\ninsert into dbo.NoKey values (1, 'x')\n");
    struct Case {
        std::string what;
        std::string session;
        std::string message;
    };
    const Case cases[] = {
        {"no key", "SourceTable=NoKey\n",
         "A merge into collection items needs a key: NoKey has no primary key, and the session names no KeyFields."},
        {"deletes without a merge", "LoadType=Append\nSyncDeletes=1\n", "SyncDeletes=1 needs LoadType=Merge"},
        {"an incremental column that does not rise", "IncrementalColumn=name\n",
         "The incremental column name is of type nvarchar"},
        {"an incremental Replace", "LoadType=Replace\nIncrementalColumn=version\n",
         "only LoadType=Merge stores each of them once in collection items."},
        {"an incremental Append", "LoadType=Append\nIncrementalColumn=version\n",
         "only LoadType=Merge stores each of them once in collection items."},
        {"a key the session does not take", "KeyFields=nothere\n",
         "The key column nothere of the merge into collection items is not among the columns"},
        {"an unknown IdFrom", "IdFrom=Row\n", "The session's IdFrom=Row is neither Key nor ObjectId."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = Run(Session(c.session));
        EXPECT_EQ(result.ExitCode, 1) << LogText();
        EXPECT_TRUE(Logged(c.message)) << LogText();
        EXPECT_FALSE(Logged("rows read")) << LogText();
        EXPECT_EQ(servers_->Count("rows", "items"), 0);
    }
}

// Deleted rows have no version to read, so an incremental read cannot see them; SyncDeletes finds
// them by comparing the keys of the collection with those of the source. The share to be deleted
// is checked against a limit before anything is removed.
TEST_F(NightlyMergeTest, DeletesAreCarriedOverWithinTheSafetyLimitAndNeverBeyondIt) {
    std::string session = Session("IncrementalColumn=version\nSyncDeletes=1\n");
    ASSERT_EQ(Run(session).ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("Deleted 0 of the 1000 documents of collection items")) << LogText();
    ChangeRows();
    servers_->RunSql("Rows", "delete from dbo.Items where id in (7, 8, 9)\n");
    auto result = Run(session);
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("Verified: 15 rows read, 15 written (5 inserted, 10 updated, 0 unchanged), 0 rejected"))
        << LogText();
    // 1000 documents and 5 inserted make 1005; losing 3 is about 0.3 percent, well under the
    // limit, and leaves 1002.
    EXPECT_TRUE(Logged("Deleted 3 of the 1005 documents of collection items: their key is no longer in the source"))
        << LogText();
    ExpectCollectionEqualsTable();
    EXPECT_EQ(servers_->Count("rows", "stilbrook.keys.items"), 0) << "the keys' collection is dropped";

    // An emptied source must not empty the collection.
    servers_->RunSql("Rows", "update dbo.Items set version = 3 where id = 1\ndelete from dbo.Items where id > 200\n");
    result = Run(session);
    EXPECT_EQ(result.ExitCode, 1) << LogText();
    EXPECT_TRUE(Logged("SyncDeletes: 805 of the 1002 documents of rows.items would be deleted, more than "
                       "MaxDeletePercent=10%; nothing was deleted")) << LogText();
    EXPECT_EQ(servers_->Count("rows", "items"), 1002);
    EXPECT_EQ(StoredMark()->Value, "2") << "the failed run recorded no mark";
    EXPECT_EQ(servers_->Count("rows", "stilbrook.keys.items"), 0);

    // Appending works because the file has a single section and ends with a newline. 80 percent is
    // now within the limit, and the same deletion goes through.
    std::ofstream(session, std::ios::app) << "MaxDeletePercent=90\n";
    result = Run(session);
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    // The failed run had merged the row already.
    EXPECT_TRUE(Logged("Verified: 1 row read, 1 written (0 inserted, 0 updated, 1 unchanged), 0 rejected"))
        << LogText();
    EXPECT_TRUE(Logged("Deleted 805 of the 1002 documents")) << LogText();
    ExpectCollectionEqualsTable();
}

/// Keys of every kind a table has: each case loads its table, changes one
/// row, adds one and deletes one, and loads again.
TEST_F(NightlyMergeTest, EveryKindOfKeyFindsItsDocumentAgain) {
    struct Case {
        std::string what;
        std::string create;  ///< the columns, declared: the key's, then v
        std::string key;     ///< the value of row i's key columns, as SQL
        std::string keyOf1;  ///< WHERE condition of row 1's key
        std::string keyOf2;
        std::string extra;   ///< session lines
        std::string fields;  ///< DestFields
        TBsonType idType;
    };
    // The cases differ in how the key reaches the document. A single column becomes an _id of its
    // own type, so the string "1" stays a string; two columns become an embedded document. In the
    // last case _id is an ObjectId and says nothing of the row, so the match has to be made on the
    // field k.
    const Case cases[] = {
        {"an integer key", "k int not null primary key, v nvarchar(20)", "i", "k = 1", "k = 2", "", "k|v", TBsonType::Int64},
        {"a string key that looks like a number", "k nvarchar(10) not null primary key, v nvarchar(20)", "cast(i as nvarchar(10))",
         "k = N'1'", "k = N'2'", "", "k|v", TBsonType::Utf8},
        {"a composite key", "a int not null, b nvarchar(10) not null, v nvarchar(20), primary key (a, b)",
         "i % 2, N'b' + cast(i as nvarchar(10))", "a = 1 and b = N'b1'", "a = 0 and b = N'b2'", "", "a|b|v",
         TBsonType::Document},
        {"a GUID key", "k uniqueidentifier not null primary key, v nvarchar(20)",
         "cast('6F9619FF-8B86-D011-B42D-00C04FC964' + right('0' + cast(i as varchar(2)), 2) as uniqueidentifier)",
         "k = '6F9619FF-8B86-D011-B42D-00C04FC96401'", "k = '6F9619FF-8B86-D011-B42D-00C04FC96402'", "", "k|v",
         TBsonType::Binary},
        {"a date key", "k datetime2(3) not null primary key, v nvarchar(20)",
         "cast('2024-01-1' + cast(i as varchar(1)) + ' 10:00:00.125' as datetime2(3))",
         "k = '2024-01-11 10:00:00.125'", "k = '2024-01-12 10:00:00.125'", "", "k|v", TBsonType::DateTime},
        {"a key renamed by the field map", "k int not null primary key, v nvarchar(20)", "i", "k = 1", "k = 2", "", "code|v",
         TBsonType::Int64},
        {"a key mapped to _id", "k int not null primary key, v nvarchar(20)", "i", "k = 1", "k = 2", "", "_id|v",
         TBsonType::Int64},
        {"KeyFields and ObjectIds", "k int not null, other int, v nvarchar(20)", "i, i", "k = 1", "k = 2",
         "KeyFields=k\nIdFrom=ObjectId\n", "k|other|v", TBsonType::ObjectId},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A table, collection and session file for each case, so that its counts start from
        // nothing.
        std::string table = "K" + std::to_string(++round);
        std::string collection = "keys" + std::to_string(round);
        servers_->RunSql("Rows", "create table dbo." + table + " (" + c.create + ")\n"
                                 "insert into dbo." + table + " select " + c.key + ", N'old' from dbo.D where i > 0\n");
        std::string path = dirs_.File(table + ".uld");
        // No IncrementalColumn is set, so both runs read the whole table.
        std::ofstream(path) << "[Convert]\nConvertType=TableToMongoCollection\nSourceType=Table\n"
                               "DestType=MongoCollection\nSourceSchema=dbo\nSourceTable=" << table
                            << "\nCollection=" << collection << "\nLoadType=Merge\nDestFields=" << c.fields
                            << "\nSyncDeletes=1\nMaxDeletePercent=50\n" << c.extra;
        auto result = Run(path);
        ASSERT_EQ(result.ExitCode, 0) << LogText();
        EXPECT_TRUE(Logged("Verified: 9 rows read, 9 written (9 inserted, 0 updated, 0 unchanged), 0 rejected"))
            << LogText();
        std::vector<TBsonDocument> documents = servers_->Documents("rows", collection);
        ASSERT_EQ(documents.size(), 9u);
        EXPECT_EQ(documents.front().TypeOf("_id"), c.idType);

        servers_->RunSql("Rows", "update dbo." + table + " set v = N'changed' where " + c.keyOf1 + "\n"
                                 "delete from dbo." + table + " where " + c.keyOf2 + "\n"
                                 "insert into dbo." + table + " select " + c.key + ", N'new' from dbo.D where i = 0\n");
        result = Run(path);
        ASSERT_EQ(result.ExitCode, 0) << LogText();
        // Row 0 is inserted, row 1 updated, and rows 3 to 9 are the 7 unchanged.
        EXPECT_TRUE(Logged("Verified: 9 rows read, 9 written (1 inserted, 1 updated, 7 unchanged), 0 rejected"))
            << LogText();
        // The deletion comes after the merge: 9 documents and the new one make 10, of which row
        // 2's goes. That is 10 percent, within the 50 the session allows.
        EXPECT_TRUE(Logged("Deleted 1 of the 10 documents of collection " + collection)) << LogText();
        documents = servers_->Documents("rows", collection);
        ASSERT_EQ(documents.size(), 9u) << "one document per row of the table";
        std::map<std::string, int> values;
        for (const auto& document : documents) ++values[document.GetString("v")];
        EXPECT_EQ(values, (std::map<std::string, int>{{"changed", 1}, {"new", 1}, {"old", 7}}));
    }
}

// A rowversion is given out when a row is changed, not when the change is committed. A run that
// moved its mark past the value of a change still uncommitted would never read that row again.
TEST_F(NightlyMergeTest, RowsOfATransactionStillOpenDuringARunArriveWithTheNextRun) {
    servers_->RunSql("Rows", "create table dbo.Orders (id int not null primary key, status nvarchar(20), rv rowversion)\n"
                             "insert into dbo.Orders (id, status) select i + 1, N'new' from dbo.D\n");
    std::string path = dirs_.File("orders.uld");
    std::ofstream(path) << "[Convert]\nConvertType=TableToMongoCollection\nSourceType=Table\nDestType=MongoCollection\n"
                           "SourceSchema=dbo\nSourceTable=Orders\nCollection=orders\nLoadType=Merge\n"
                           "DestFields=id|status|rv\nIncrementalColumn=rv\n";
    auto result = Run(path);
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("Verified: 10 rows read, 10 written (10 inserted, 0 updated, 0 unchanged), 0 rejected"))
        << LogText();
    EXPECT_TRUE(Logged("Reading every row of Rows.dbo.Orders with rv < 0x")) << LogText();

    // Another session changes order 5 and keeps its transaction open while
    // the next run reads; order 6 changes and commits before it.
    servers_->RunSql("Rows", "update dbo.Orders set status = N'paid' where id = 6\n");
    // The transaction belongs to this connection. It must stay open until the commit below, which
    // has to go through it too; closing it would roll the change back.
    TUniConnection open;
    servers_->Connect(open, "Rows");
    TUniScript begin(open);
    begin.SQL = "begin tran\nupdate dbo.Orders set status = N'shipped' where id = 5\n";
    begin.Execute();
    result = Run(path);
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    // Only order 6 is read. Order 5 is neither taken with its uncommitted status nor passed over
    // by the mark.
    EXPECT_TRUE(Logged("Verified: 1 row read, 1 written (0 inserted, 1 updated, 0 unchanged), 0 rejected"))
        << LogText();
    TUniScript commit(open);
    commit.SQL = "commit\n";
    commit.Execute();

    result = Run(path);
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    // Order 5 arrives now, and order 6 is not read a second time: the mark stands between the two.
    EXPECT_TRUE(Logged("Verified: 1 row read, 1 written (0 inserted, 1 updated, 0 unchanged), 0 rejected"))
        << LogText();
    std::map<std::int64_t, std::string> status;
    for (const auto& document : servers_->Documents("rows", "orders")) {
        status[document.GetInt64("_id")] = document.GetString("status");
    }
    EXPECT_EQ(status[5], "shipped") << "the open transaction's row, not skipped for ever";
    EXPECT_EQ(status[6], "paid");
    EXPECT_EQ(status.size(), 10u);
}

TEST_F(NightlyMergeTest, AQueryIsReadIncrementallyByAColumnOfItsResult) {
    // Writes the query session and returns its path. Every call replaces items.ulq, so a path is
    // good for runs only until the next call.
    auto query = [&](const std::string& select, const std::string& extra) {
        std::string path = dirs_.File("items.ulq");
        std::ofstream(path, std::ios::trunc)
            << "[Convert]\nConvertType=QueryToMongoCollection\nSourceType=Query\nDestType=MongoCollection\n"
               "Sql=" << select << "\nCollection=cheap\nLoadType=Merge\nDestFields=id|name|version\n" << extra;
        return path;
    };
    // qty runs from 0 to 9 evenly over the 1000 items, so qty < 3 selects 300.
    std::string cheap = "select id, name, version from dbo.Items where qty < 3";
    auto result = Run(query(cheap, "IncrementalColumn=version\n"));
    EXPECT_EQ(result.ExitCode, 1) << LogText();
    EXPECT_TRUE(Logged("A merge into collection cheap needs a key: Data has no primary key, and the session names "
                       "no KeyFields.")) << LogText();

    // A query result has no primary key to fall back on, so KeyFields must name the key.
    std::string path = query(cheap, "KeyFields=id\nIncrementalColumn=version\n");
    result = Run(path);
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("Verified: 300 rows read, 300 written (300 inserted, 0 updated, 0 unchanged), 0 rejected"))
        << LogText();
    // The ids divisible by 100 have qty 9 and go to 109, so they are outside qty < 3 before and
    // after. Of the new rows, 2000, 2001 and 2002 are inside.
    ChangeRows();
    result = Run(path);
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    // Of the ten rows changed, those with qty 0 (ids 100, 200, ...) now
    // have qty 100; the query drops them. Of the five new, qty 0, 1 and 2.
    EXPECT_TRUE(Logged("Verified: 3 rows read, 3 written (3 inserted, 0 updated, 0 unchanged), 0 rejected"))
        << LogText();

    // The incremental column has to be in the query's result. Here version is not selected, and
    // the run ends with the error before it reads a row.
    result = Run(query("select id, name, qty from dbo.Items", "KeyFields=id\nIncrementalColumn=version\n"));
    EXPECT_EQ(result.ExitCode, 1) << LogText();
    EXPECT_TRUE(Logged("Invalid column name")) << LogText();
    EXPECT_FALSE(Logged("rows read")) << LogText();
}

// With the mark at 2000, the next run would read only ids above it and never come back to row 1.
// So a run with a rejected row records no mark, at the price of reading the other 1999 again.
TEST_F(NightlyMergeTest, RejectedRowsKeepTheMarkSoTheNextRunReadsThemAgain) {
    // Row 1 holds text no document can take.
    servers_->RunSql("Rows", test::BigTableSql("Log", 2000, true));
    std::string path = dirs_.File("log.uld");
    std::ofstream(path) << "[Convert]\nConvertType=TableToMongoCollection\nSourceType=Table\nDestType=MongoCollection\n"
                           "SourceSchema=dbo\nSourceTable=Log\nCollection=log\nLoadType=Merge\nDestFields=id|v\n"
                           "KeyFields=id\nIncrementalColumn=id\nErrorsToAllow=0\n";
    auto result = Run(path);
    // Code 2 stands for a load that went through but rejected rows, unlike the 1 of a load that
    // was refused or failed.
    EXPECT_EQ(result.ExitCode, 2) << LogText();
    EXPECT_TRUE(Logged("Verified: 2000 rows read, 1999 written (1999 inserted, 0 updated, 0 unchanged), 1 rejected"))
        << LogText();
    EXPECT_TRUE(Logged("The mark of Rows.dbo.Log stays where it was: 1 row was rejected, and the next run reads it "
                       "again")) << LogText();
    TMongoClient client({"127.0.0.1", servers_->Mongo().Port(), "rows", "", ""});
    EXPECT_FALSE(TLoadState(client).Read("rows.log <- Rows.dbo.Log")) << "no mark recorded";

    servers_->RunSql("Rows", "update dbo.Log set v = 'mended' where id = 1\n");
    result = Run(path);
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    // Row 1 is new to the collection; the other 1999 are matched by key and found equal.
    EXPECT_TRUE(Logged("Verified: 2000 rows read, 2000 written (1 inserted, 0 updated, 1999 unchanged), 0 rejected"))
        << LogText();
    ASSERT_TRUE(TLoadState(client).Read("rows.log <- Rows.dbo.Log"));
    EXPECT_EQ(TLoadState(client).Read("rows.log <- Rows.dbo.Log")->Value, "2000");
}

// One session loads two tables whose keys differ in name and type. Both runs of the test put the
// results of the two tables into one log, where they are told apart by their row counts.
TEST_F(NightlyMergeTest, TablesIntoCollectionsMergeEachTableByItsOwnKeyAndMark) {
    servers_->RunSql("Rows", "create table dbo.Parts (code nvarchar(10) not null primary key, qty int, version int)\n"
                             "insert into dbo.Parts select N'p' + cast(i as nvarchar(2)), i, 1 from dbo.D\n");
    std::string path = dirs_.File("tables.ula");
    std::ofstream(path) << "[Convert]\nConvertType=TableSetToMongoCollectionSet\nSourceType=TableSet\n"
                           "DestType=MongoCollectionSet\nSourceSchema=dbo\nSelectedItems=Items,Parts\n"
                           "LoadType=Merge\nIncludeAllSourceItems=1\n"
                           "CollectionMaps=-1;Items;items|-1;Parts;parts\nIncrementalColumn=version\n"
                           "LoadRowsType=All\nErrorsToAllow=0\n";
    auto result = Run(path);
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("Verified: 1000 rows read, 1000 written (1000 inserted, 0 updated, 0 unchanged), 0 rejected"))
        << LogText();
    EXPECT_TRUE(Logged("Verified: 10 rows read, 10 written (10 inserted, 0 updated, 0 unchanged), 0 rejected"))
        << LogText();

    ChangeRows();
    servers_->RunSql("Rows", "update dbo.Parts set qty = 99, version = 2 where code = N'p3'\n");
    result = Run(path);
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("Verified: 15 rows read, 15 written (5 inserted, 10 updated, 0 unchanged), 0 rejected"))
        << LogText();
    // Items has 15 rows above its mark and Parts only p3, so each table is read from its own mark.
    EXPECT_TRUE(Logged("Verified: 1 row read, 1 written (0 inserted, 1 updated, 0 unchanged), 0 rejected"))
        << LogText();
    ExpectCollectionEqualsTable();
    std::map<std::string, std::int64_t> parts;
    for (const auto& document : servers_->Documents("rows", "parts")) {
        parts[document.GetString("_id")] = document.GetInt64("qty");
    }
    // The size is checked first because parts["p3"] would add the key if it were missing.
    EXPECT_EQ(parts.size(), 10u);
    EXPECT_EQ(parts["p3"], 99);
}

}  // namespace
}  // namespace stilbrook
