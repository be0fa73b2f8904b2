#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>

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

/// "Replace" runs through the executable against a collection that already
/// holds documents and indexes: whatever stops the run, the collection keeps
/// both, as an independent client sees them; a run that verifies leaves
/// exactly the new documents under the old indexes.
class AtomicReplaceTest : public ::testing::Test {
protected:
    static constexpr const char* kSqlPassword = "atomic-secret";

    static void SetUpTestSuite() { RegisterSqlServerClasses(); }

    void SetUp() override {
        servers_ = std::make_unique<test::E2eServers>(
            kSqlPassword, std::vector<std::string>{"--data", mongoData_.File("mongo.data")});
        // Big is long enough to be caught loading; Small is for whole runs.
        servers_->RunSql("Rows", std::string(test::kDigitsSql) + test::BigTableSql("Big", 30000) + "\n" +
                                     test::BigTableSql("Small", 2000));
        std::filesystem::create_directories(dirs_.DataHome() + "/Stilbrook");
        Config("");
        Old("big");
    }

    void TearDown() override { servers_.reset(); }

    /// config.ini with quick give-ups and `extra` lines in [Convert].
    void Config(const std::string& extra) {
        std::ofstream(dirs_.DataHome() + "/Stilbrook/config.ini", std::ios::trunc)
            << "[Convert]\nWriteRetries=2\nWriteRetryPauseMs=100\n" << extra;
    }

    TMongoClient Client() const { return TMongoClient({"127.0.0.1", servers_->Mongo().Port(), "rows", "", ""}); }

    /// Three documents and two indexes of a collection's earlier load.
    void Old(const std::string& collection) {
        TMongoClient client = Client();
        for (int i = 1; i <= 3; ++i) {
            client.Insert(collection, TBsonDocument::FromJson("{\"id\": " + std::to_string(-i) + ", \"old\": true}"));
        }
        client.RunCommand(TBsonDocument::FromJson(
            "{\"createIndexes\": \"" + collection +
            "\", \"indexes\": [{\"key\": {\"id\": 1}, \"name\": \"by_id\", \"unique\": true},"
            " {\"key\": {\"v\": 1}, \"name\": \"by_v\"}]}"));
    }

    std::set<std::string> Indexes(const std::string& collection) const {
        TMongoClient client = Client();
        TBsonDocument command;
        command.AppendUtf8("listIndexes", collection);
        TBsonDocument batch = client.RunCommand(command).GetDocument("cursor").GetArray("firstBatch");
        std::set<std::string> names;
        for (const auto& key : batch.Keys()) names.insert(batch.GetDocument(key).GetString("name"));
        return names;
    }

    std::int64_t Count(const std::string& collection) const { return servers_->Count("rows", collection); }

    /// The old load, whole: its three documents and its indexes.
    void ExpectOld(const std::string& collection) const {
        EXPECT_EQ(Count(collection), 3);
        EXPECT_EQ(Indexes(collection), (std::set<std::string>{"_id_", "by_id", "by_v"}));
        EXPECT_EQ(Count(test::StagingOf(collection)), 0) << "what the run loaded is gone";
    }

    std::string Session(const std::string& table, const std::string& collection) {
        std::string path = dirs_.File(collection + ".uld");
        std::ofstream(path) << "[Convert]\nConvertType=TableToMongoCollection\nSourceType=Table\n"
                               "DestType=MongoCollection\nSourceSchema=dbo\nSourceTable=" << table
                            << "\nCollection=" << collection
                            << "\nLoadType=Replace\nDestFields=id|v\nLoadRowsType=All\nErrorsToAllow=50\n";
        return path;
    }

    test::ProcessResult Run(const std::string& session, const std::function<void(pid_t)>& whileRunning = {}) {
        std::filesystem::remove(Log());
        std::vector<std::string> arguments{"session=" + session, "logfile=" + Log()};
        for (const auto& param : servers_->LogonParams("Rows", "rows")) arguments.push_back(param);
        return test::RunProcessWatching(STILBROOK_BINARY, arguments, dirs_.Environment(),
                                        whileRunning ? whileRunning : [](pid_t) {});
    }

    /// Waits until the run has loaded some rows into its staging collection.
    void AwaitLoading(const std::string& collection) const {
        servers_->AwaitDocuments("rows", test::StagingOf(collection), 3000);
    }

    std::string Log() const { return dirs_.File("run.log"); }
    std::string LogText() const { return test::FileText(Log()); }
    bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }

    test::IsolatedUserDirs dirs_;
    test::TempDir mongoData_;
    std::unique_ptr<test::E2eServers> servers_;
};

TEST_F(AtomicReplaceTest, AVerifiedLoadTakesThePlaceOfTheOldOneWithItsIndexes) {
    std::int64_t seenDuringTheRun = -1;
    auto result = Run(Session("Big", "big"), [&](pid_t run) {
        AwaitLoading("big");
        test::PausedProcess paused(run);
        seenDuringTheRun = Count("big");
    });
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_EQ(seenDuringTheRun, 3) << "readers see the old documents while the new ones load";
    EXPECT_TRUE(Logged("Verified: 30000 rows read, 30000 written, 0 rejected")) << LogText();
    EXPECT_TRUE(Logged("Loading into rows.stilbrook.staging.big; it replaces rows.big when the load has verified"));
    EXPECT_TRUE(Logged("Swapped the loaded documents into rows.big (2 indexes copied from the collection it "
                       "replaced)")) << LogText();
    EXPECT_EQ(Count("big"), 30000);
    EXPECT_EQ(Indexes("big"), (std::set<std::string>{"_id_", "by_id", "by_v"}));
    EXPECT_EQ(Count(test::StagingOf("big")), 0);
    TBsonDocument filter = TBsonDocument::FromJson("{\"old\": true}");
    TBsonDocument count = TBsonDocument::FromJson("{\"count\": \"big\"}");
    count.AppendDocument("query", filter);
    EXPECT_EQ(Client().RunCommand(count).GetInt64("n"), 0) << "none of the old documents is left";
}

TEST_F(AtomicReplaceTest, ALoadCutShortLeavesTheOldCollectionWhole) {
    struct Case {
        std::string what;
        std::function<void(pid_t)> interrupt;
        std::string line;
    };
    const Case cases[] = {
        {"the run stopped by SIGTERM", [&](pid_t run) { kill(run, SIGTERM); }, "Stopped by SIGTERM after "},
        {"the source killed", [&](pid_t) { kill(servers_->Sql().Pid(), SIGKILL); }, "Read Data Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = Run(Session("Big", "big"), [&](pid_t run) {
            AwaitLoading("big");
            c.interrupt(run);
        });
        EXPECT_EQ(result.ExitCode, 1) << LogText();
        EXPECT_TRUE(Logged(c.line)) << LogText();
        EXPECT_TRUE(Logged("Collection rows.big is left as it was")) << LogText();
        EXPECT_FALSE(Logged("Swapped")) << LogText();
        ExpectOld("big");
    }
}

TEST_F(AtomicReplaceTest, ATargetLostInTheMiddleKeepsTheOldCollectionAndTheNextRunCleansUp) {
    // Long enough that the lease outlives the restart on a slow build; the
    // test ends it itself below.
    Config("LeaseSeconds=600\n");
    auto result = Run(Session("Big", "big"), [&](pid_t) {
        AwaitLoading("big");
        servers_->Mongo().Stop();
    });
    EXPECT_EQ(result.ExitCode, 1) << LogText();
    EXPECT_TRUE(Logged("Lost the connection to MongoDB")) << LogText();
    EXPECT_TRUE(Logged("Could not drop the staging collection rows.stilbrook.staging.big (")) << LogText();
    EXPECT_TRUE(Logged("); the next run of rows.big drops it")) << LogText();

    servers_->RestartMongo();
    EXPECT_EQ(Count("big"), 3);
    EXPECT_EQ(Indexes("big"), (std::set<std::string>{"_id_", "by_id", "by_v"}));
    std::int64_t left = Count(test::StagingOf("big"));
    EXPECT_GT(left, 0) << "the server kept what the run had loaded";

    // The lost run could not give its lease back: it keeps others out until
    // it expires.
    result = Run(Session("Big", "big"));
    EXPECT_EQ(result.ExitCode, 1) << LogText();
    EXPECT_TRUE(Logged("is being loaded by another run (user ")) << LogText();
    EXPECT_EQ(Count(test::StagingOf("big")), left) << "a run kept out touches nothing";
    servers_->ExpireLease("rows", "big");

    // Any load into the collection finds what the lost run left.
    result = Run(Session("Small", "big"));
    EXPECT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("Dropped the staging collection rows.stilbrook.staging.big that an earlier run of rows.big "
                       "left unfinished")) << LogText();
    EXPECT_EQ(Count("big"), 2000);
    EXPECT_EQ(Count(test::StagingOf("big")), 0);
}

TEST_F(AtomicReplaceTest, ALoadThatBreaksAUniqueIndexIsNotPutInPlace) {
    // Every row of the table has the same v, which the old collection keeps
    // unique where it is set.
    TMongoClient client = Client();
    client.RunCommand(TBsonDocument::FromJson(
        "{\"createIndexes\": \"big\", \"indexes\": [{\"key\": {\"v\": -1}, \"name\": \"v_unique\","
        " \"unique\": true, \"sparse\": true}]}"));
    auto result = Run(Session("Small", "big"));
    EXPECT_EQ(result.ExitCode, 1) << LogText();
    EXPECT_TRUE(Logged("Verified: 2000 rows read, 2000 written, 0 rejected")) << LogText();
    EXPECT_TRUE(Logged("MongoDB did not put the loaded documents in place of rows.big: ")) << LogText();
    EXPECT_TRUE(Logged("The collection is left as it was")) << LogText();
    EXPECT_EQ(Count("big"), 3);
    EXPECT_EQ(Count(test::StagingOf("big")), 0);
    EXPECT_TRUE(Logged("Failed")) << LogText();
}

TEST_F(AtomicReplaceTest, AtomicReplaceOffEmptiesTheCollectionFirst) {
    Config("AtomicReplace=0\n");
    auto result = Run(Session("Small", "big"));
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("Verified: 2000 rows read, 2000 written, 0 rejected")) << LogText();
    EXPECT_FALSE(Logged("Loading into")) << "no staging collection";
    EXPECT_EQ(Count("big"), 2000);
    EXPECT_EQ(Indexes("big"), (std::set<std::string>{"_id_"})) << "the old way loses the indexes";
}

}  // namespace
}  // namespace stilbrook
