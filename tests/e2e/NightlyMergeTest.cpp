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

    void SetUp() override {
        servers_ = std::make_unique<test::E2eServers>(kSqlPassword);
        // 1000 items, each at version 1.
        servers_->RunSql("Rows", std::string(test::kDigitsSql) +
                                     "create table dbo.Items (id int not null primary key, name nvarchar(40), "
                                     "qty int, version int not null)\n"
                                     "insert into dbo.Items select a.i*100+b.i*10+c.i+1, 'item ' + "
                                     "cast(a.i*100+b.i*10+c.i+1 as nvarchar(10)), c.i, 1 "
                                     "from dbo.D a, dbo.D b, dbo.D c\n");
        std::filesystem::create_directories(dirs_.DataHome() + "/Stilbrook");
        std::ofstream(dirs_.DataHome() + "/Stilbrook/config.ini") << "[Convert]\nMongoBatchSize=100\n";
    }

    void TearDown() override { servers_.reset(); }

    std::string Session(const std::string& extra) {
        std::string path = dirs_.File("items.uld");
        // A key of `extra` stands in for the one it names below.
        std::string text = "[Convert]\n" + extra;
        for (std::string line : {"ConvertType=TableToMongoCollection", "SourceType=Table", "DestType=MongoCollection",
                                 "SourceSchema=dbo", "SourceTable=Items", "Collection=items", "LoadType=Merge",
                                 "LoadRowsType=All", "ErrorsToAllow=50", "DestFields=id|name|qty|version"}) {
            if (extra.find(line.substr(0, line.find('=') + 1)) == std::string::npos) text += line + "\n";
        }
        std::ofstream(path, std::ios::trunc) << text;
        return path;
    }

    test::ProcessResult Run(const std::string& session, const std::vector<std::string>& more = {},
                            const std::function<void(pid_t)>& whileRunning = {}) {
        std::filesystem::remove(Log());
        std::vector<std::string> arguments{"session=" + session, "logfile=" + Log()};
        for (const auto& param : servers_->LogonParams("Rows", "rows")) arguments.push_back(param);
        arguments.insert(arguments.end(), more.begin(), more.end());
        return test::RunProcessWatching(STILBROOK_BINARY, arguments, dirs_.Environment(),
                                        whileRunning ? whileRunning : [](pid_t) {});
    }

    std::string Log() const { return dirs_.File("run.log"); }
    std::string LogText() const { return test::FileText(Log()); }
    bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }

    /// Every row of dbo.Items is one document of "items" with the row's
    /// values, its id as "_id", and there is no other document.
    void ExpectCollectionEqualsTable() const {
        auto rows = servers_->QueryRows("Rows", "select id, name, qty, version from dbo.Items");
        std::map<std::int64_t, TBsonDocument> documents;
        for (auto& document : servers_->Documents("rows", "items")) {
            std::int64_t id = document.GetInt64("_id");
            EXPECT_TRUE(documents.emplace(id, std::move(document)).second) << "a second document of key " << id;
        }
        ASSERT_EQ(documents.size(), rows.size());
        for (const auto& row : rows) {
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

    std::optional<TLoadState::TMark> StoredMark() const {
        TMongoClient client({"127.0.0.1", servers_->Mongo().Port(), "rows", "", ""});
        return TLoadState(client).Read("rows.items <- Rows.dbo.Items");
    }

    /// Ten rows changed, five added: all of them at version 2.
    void ChangeRows() const {
        servers_->RunSql("Rows",
                         "update dbo.Items set qty = qty + 100, version = 2 where id % 100 = 0\n"
                         "insert into dbo.Items select 2000 + i, N'new ' + cast(i as nvarchar(10)), i, 2 "
                         "from dbo.D where i < 5\n");
    }

    test::IsolatedUserDirs dirs_;
    std::unique_ptr<test::E2eServers> servers_;
};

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
    result = Run(session);
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("Reading rows of Rows.dbo.Items with version > 1 and version <= 2")) << LogText();
    EXPECT_TRUE(Logged("Verified: 15 rows read, 15 written (5 inserted, 10 updated, 0 unchanged), 0 rejected"))
        << LogText();
    ExpectCollectionEqualsTable();
    ASSERT_TRUE(StoredMark());
    EXPECT_EQ(StoredMark()->Value, "2");

    result = Run(session);
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("Verified: 0 rows read, 0 written (0 inserted, 0 updated, 0 unchanged), 0 rejected"))
        << LogText();

    result = Run(session, {"full=1"});
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("full=1: reading every row of Rows.dbo.Items")) << LogText();
    EXPECT_TRUE(Logged("Verified: 1005 rows read, 1005 written (0 inserted, 0 updated, 1005 unchanged), 0 rejected"))
        << LogText();
    ExpectCollectionEqualsTable();
}

TEST_F(NightlyMergeTest, ARunKilledInTheMiddleLeavesTheMarkAndTheNextRunMendsIt) {
    // Enough rows, and wide enough, that the run is caught while it writes.
    servers_->RunSql("Rows", "insert into dbo.Items select 10000 + a.i*10000+b.i*1000+c.i*100+d.i*10+e.i, 'more', "
                             "e.i, 1 from dbo.D a, dbo.D b, dbo.D c, dbo.D d, dbo.D e\n");
    std::string session = Session("IncrementalColumn=version\n");
    ASSERT_EQ(Run(session).ExitCode, 0) << LogText();
    ChangeRows();
    servers_->RunSql("Rows", "update dbo.Items set name = '" + std::string(38, 'c') +
                                 "', version = 2 where id >= 10000\n");

    std::int64_t changedWhenKilled = -1;
    auto result = Run(session, {}, [&](pid_t run) {
        TMongoClient client({"127.0.0.1", servers_->Mongo().Port(), "rows", "", ""});
        TBsonDocument count = TBsonDocument::FromJson("{\"count\": \"items\"}");
        count.AppendDocument("query", TBsonDocument::FromJson("{\"name\": \"" + std::string(38, 'c') + "\"}"));
        for (int i = 0; i < 3000 && changedWhenKilled < 1000; ++i) {
            changedWhenKilled = client.RunCommand(count).GetInt64("n");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(run, SIGKILL);
    });
    ASSERT_EQ(result.ExitCode, -1) << "killed";
    ASSERT_LT(changedWhenKilled, 100000) << "the run was killed before it was done";
    ASSERT_TRUE(StoredMark());
    EXPECT_EQ(StoredMark()->Value, "1") << "the killed run recorded no mark";
    servers_->ExpireLease("rows", "items");

    result = Run(session);
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("Reading rows of Rows.dbo.Items with version > 1 and version <= 2")) << LogText();
    EXPECT_TRUE(Logged("Verified: 100015 rows read, 100015 written (")) << LogText();
    EXPECT_EQ(servers_->Count("rows", "items"), 101005) << "no key twice";
    EXPECT_EQ(StoredMark()->Value, "2");
    ExpectCollectionEqualsTable();
}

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
         "a Replace would leave collection items with those alone"},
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

}  // namespace
}  // namespace stilbrook
