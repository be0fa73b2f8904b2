#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "E2eServers.h"
#include "mongo/BsonDocument.h"
#include "mongo/LoadState.h"
#include "mongo/MongoClient.h"
#include "sqlserver/SqlServerRegistration.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

/// verify=content through the executable: each collection the run loaded is
/// read back and compared with its source as SQL Server holds it, whatever
/// wrote to the collection besides the run.
class ContentVerifyTest : public ::testing::Test {
protected:
    static constexpr const char* kSqlPassword = "content-secret";

    static void SetUpTestSuite() { RegisterSqlServerClasses(); }

    void SetUp() override {
        servers_ = std::make_unique<test::E2eServers>(kSqlPassword);
        servers_->RunSql(
            "Rows",
            std::string(test::kDigitsSql) +
                "create table dbo.Items (id int not null primary key, name nvarchar(40), qty int, "
                "price decimal(10,2), version int not null)\n"
                "insert into dbo.Items select a.i*100+b.i*10+c.i+1, 'item ' + cast(a.i*100+b.i*10+c.i+1 as "
                "nvarchar(10)), c.i, a.i*10+b.i+0.25, 1 from dbo.D a, dbo.D b, dbo.D c\n"
                // Codes whose case sorts them otherwise in a case-blind collation than in MongoDB.
                "create table dbo.Codes (code varchar(10) not null primary key, label nvarchar(20))\n"
                "insert into dbo.Codes values ('a1', N'first'), ('B2', N'second'), ('c3', N'third'), "
                "('D4', N'fourth'), ('_5', N'fifth'), ('Z6', N'sixth')\n"
                "create table dbo.Pairs (a int not null, b nvarchar(5) not null, v int, primary key (a, b))\n"
                "insert into dbo.Pairs select i % 3, 'k' + cast(i as nvarchar(5)), i from dbo.D\n"
                "create table dbo.Guids (g uniqueidentifier not null primary key, v int)\n"
                "insert into dbo.Guids values ('6F9619FF-8B86-D011-B42D-00C04FC964FF', 1), "
                "('0E984725-C51C-4BF4-9960-E1C80E27ABA0', 2), ('FFFFFFFF-0000-0000-0000-000000000001', 3), "
                "('00000000-0000-0000-0000-0000000000FF', 4)\n"
                // No key, and a row that is there twice.
                "create table dbo.Heap (x int, y nvarchar(10))\n"
                "insert into dbo.Heap values (1, N'one'), (2, N'two'), (2, N'two'), (3, null)\n" +
                test::BigTableSql("Big", 200000));
        std::filesystem::create_directories(dirs_.DataHome() + "/Stilbrook");
        std::ofstream(dirs_.DataHome() + "/Stilbrook/config.ini") << "[Convert]\nMongoBatchSize=100\n";
    }

    void TearDown() override { servers_.reset(); }

    /// A session of `table` into `collection`; `extra` may name its own
    /// LoadRowsType and DestFields.
    std::string Session(const std::string& table, const std::string& collection, const std::string& extra) {
        static const std::map<std::string, std::string> fields{
            {"Items", "id|name|qty|price|version"}, {"Codes", "code|label"}, {"Pairs", "a|b|v"},
            {"Guids", "g|v"}, {"Heap", "x|y"}, {"Big", "id|v"}};
        std::string path = dirs_.File(collection + ".uld");
        std::ofstream(path, std::ios::trunc)
            << "[Convert]\nConvertType=TableToMongoCollection\nSourceType=Table\nDestType=MongoCollection\n"
               "SourceSchema=dbo\nSourceTable=" << table << "\nCollection=" << collection
            << "\nErrorsToAllow=50\n" << extra
            << (extra.find("LoadRowsType=") == std::string::npos ? "LoadRowsType=All\n" : "")
            << (extra.find("DestFields=") == std::string::npos ? "DestFields=" + fields.at(table) + "\n" : "");
        return path;
    }

    test::ProcessResult Run(const std::string& session, const std::vector<std::string>& more = {"verify=content"},
                            const std::function<void(pid_t)>& whileRunning = {}) {
        std::filesystem::remove(Log());
        std::filesystem::remove(Report());
        std::vector<std::string> arguments{"session=" + session, "logfile=" + Log(), "report=" + Report()};
        for (const auto& param : servers_->LogonParams("Rows", "rows")) arguments.push_back(param);
        arguments.insert(arguments.end(), more.begin(), more.end());
        return test::RunProcessWatching(STILBROOK_BINARY, arguments, dirs_.Environment(),
                                        whileRunning ? whileRunning : [](pid_t) {});
    }

    std::string Log() const { return dirs_.File("run.log"); }
    std::string Report() const { return dirs_.File("report.json"); }
    std::string LogText() const { return test::FileText(Log()); }
    bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }

    /// The "content" object of the report's only item.
    TBsonDocument ReportedContent() const {
        TBsonDocument report = TBsonDocument::FromJson(test::FileText(Report()));
        return report.GetArray("items").GetDocument("0").GetDocument("content");
    }

    void RunCommand(const std::string& json) const {
        TMongoClient client({"127.0.0.1", servers_->Mongo().Port(), "rows", "", ""});
        client.RunCommand(TBsonDocument::FromJson(json));
    }

    test::IsolatedUserDirs dirs_;
    std::unique_ptr<test::E2eServers> servers_;
};

TEST_F(ContentVerifyTest, CleanLoadsOfEveryKindOfKeyAreVerifiedDocumentByDocument) {
    struct Case {
        const char* Table;
        const char* Settings;
        const char* Verdict;
    };
    const Case cases[] = {
        {"Items", "LoadType=Replace\n", "Content verified: 1000 documents equal"},
        {"Items", "LoadType=Merge\n", "Content verified: 1000 documents equal"},
        {"Items", "LoadType=Merge\nIdFrom=ObjectId\n", "Content verified: 1000 documents equal"},
        {"Items", "LoadType=Append\nDestFields=_id|name|qty|price|version\n", "Content verified: 1000 documents equal"},
        {"Codes", "LoadType=Replace\n", "Content verified: 6 documents equal"},
        {"Codes", "LoadType=Merge\n", "Content verified: 6 documents equal"},
        {"Pairs", "LoadType=Merge\n", "Content verified: 10 documents equal"},
        {"Pairs", "LoadType=Replace\n", "Content verified: 10 documents equal"},
        {"Guids", "LoadType=Merge\n", "Content verified: 4 documents equal"},
        {"Heap", "LoadType=Replace\n",
         "Content verified: 4 documents equal (compared as a whole by a hash of each document, as there is no key "
         "to pair rows with documents; no document is named)"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Table) + " " + c.Settings);
        std::string collection = "c" + std::to_string(n++);
        auto result = Run(Session(c.Table, collection, c.Settings));
        EXPECT_EQ(result.ExitCode, 0) << LogText();
        EXPECT_TRUE(Logged(c.Verdict)) << LogText();
        EXPECT_FALSE(Logged("does not come in MongoDB's order")) << LogText();
        TBsonDocument content = ReportedContent();
        EXPECT_TRUE(content.GetBool("compared"));
        EXPECT_TRUE(content.GetBool("same"));
        EXPECT_EQ(content.GetInt64("missing") + content.GetInt64("extra") + content.GetInt64("different"), 0);
    }
}

TEST_F(ContentVerifyTest, ANightlyMergeFindsWhatAnotherWriterChangedNamesTheKeysAndKeepsItsMark) {
    std::string session = Session("Items", "items", "LoadType=Merge\nIncrementalColumn=version\n");
    auto result = Run(session);
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("Content verified: 1000 documents equal")) << LogText();
    EXPECT_TRUE(Logged("Recorded the mark version = 1 of Rows.dbo.Items for the next run")) << LogText();

    // Another client changes one field of one document, deletes one and
    // inserts one; the source changes one row, which the next run reads.
    RunCommand(R"({"update": "items", "updates": [{"q": {"_id": 500}, "u": {"$set": {"qty": 9999}}}]})");
    RunCommand(R"({"delete": "items", "deletes": [{"q": {"_id": 42}, "limit": 1}]})");
    RunCommand(R"({"insert": "items", "documents": [{"_id": 5000, "id": 5000, "name": "stray"}]})");
    servers_->RunSql("Rows", "update dbo.Items set version = 2, name = N'renamed' where id = 7\n");

    result = Run(session);
    EXPECT_EQ(result.ExitCode, 1) << LogText();
    EXPECT_TRUE(Logged("Verified: 1 row read, 1 written (0 inserted, 1 updated, 0 unchanged), 0 rejected"))
        << LogText();
    EXPECT_TRUE(Logged("CONTENT DIFFERS: 1 missing, 1 extra, 1 different (998 equal)")) << LogText();
    EXPECT_TRUE(Logged("Missing from items: NumberLong(42)\r\n")) << LogText();
    EXPECT_TRUE(Logged("Extra in items: 5000\r\n")) << LogText();
    EXPECT_TRUE(Logged("Different in items: NumberLong(500): field qty: source NumberLong(9), collection 9999")) << LogText();
    EXPECT_TRUE(Logged("NOT VERIFIED 1 collections:")) << LogText();
    EXPECT_FALSE(Logged("Recorded the mark")) << LogText();
    TMongoClient client({"127.0.0.1", servers_->Mongo().Port(), "rows", "", ""});
    ASSERT_TRUE(TLoadState(client).Read("rows.items <- Rows.dbo.Items"));
    EXPECT_EQ(TLoadState(client).Read("rows.items <- Rows.dbo.Items")->Value, "1")
        << "an item whose target differs does not move its mark";

    TBsonDocument content = ReportedContent();
    EXPECT_TRUE(content.GetBool("compared"));
    EXPECT_TRUE(content.GetBool("byKey"));
    EXPECT_FALSE(content.GetBool("same"));
    EXPECT_EQ(content.GetInt64("sourceRows"), 1000);
    EXPECT_EQ(content.GetInt64("documents"), 1000);
    EXPECT_EQ(content.GetInt64("equal"), 998);
    EXPECT_EQ(content.GetInt64("missing"), 1);
    EXPECT_EQ(content.GetInt64("extra"), 1);
    EXPECT_EQ(content.GetInt64("different"), 1);
}

TEST_F(ContentVerifyTest, AMongoDbThatComesBackWithoutTheDocumentsItTookFailsTheItem) {
    std::ofstream(dirs_.DataHome() + "/Stilbrook/config.ini", std::ios::trunc)
        << "[Convert]\nMongoBatchSize=100\nWriteRetries=10\nWriteRetryPauseMs=200\nLeaseSeconds=600\n";
    std::string session = Session("Big", "big", "LoadType=Merge\nKeyFields=id\n");
    auto result = Run(session, {"verify=content"}, [&](pid_t) {
        servers_->AwaitDocuments("rows", "big", 5000);
        servers_->RestartMongo();  // without a data file: everything it held is gone
    });
    EXPECT_EQ(result.ExitCode, 1) << LogText();
    EXPECT_TRUE(Logged("Verified: 200000 rows read, 200000 written")) << LogText();
    EXPECT_TRUE(Logged("CONTENT DIFFERS: ")) << LogText();
    EXPECT_TRUE(Logged(" missing, 0 extra, 0 different")) << LogText();
    EXPECT_TRUE(Logged("Missing from big: NumberLong(1), NumberLong(2), NumberLong(3), NumberLong(4), NumberLong(5), "
                       "NumberLong(6), NumberLong(7), NumberLong(8), NumberLong(9), NumberLong(10), ...\r\n")) << LogText();
    TBsonDocument content = ReportedContent();
    EXPECT_GE(content.GetInt64("missing"), 5000);
    EXPECT_EQ(content.GetInt64("missing") + content.GetInt64("equal"), 200000);
    EXPECT_EQ(content.GetInt64("documents"), servers_->Count("rows", "big"));
}

TEST_F(ContentVerifyTest, WhatCannotBeComparedIsSaidAndDoesNotFail) {
    auto result = Run(Session("Items", "items", "LoadType=Append\n"), {});
    ASSERT_EQ(result.ExitCode, 0) << LogText();
    result = Run(Session("Items", "items", "LoadType=Append\n"));
    EXPECT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("Content not compared: the run appends to the 1000 documents collection items held before it"))
        << LogText();
    EXPECT_FALSE(ReportedContent().GetBool("compared"));

    result = Run(Session("Items", "part", "LoadType=Replace\nLoadRowsType=Part\nSkipRows=0\nLoadRows=10\n"));
    EXPECT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("Content not compared: the item loads part of the rows of")) << LogText();
}

TEST_F(ContentVerifyTest, TheSessionsOwnSettingComparesWithoutTheCommandLine) {
    std::string session = Session("Codes", "codes", "LoadType=Replace\nVerifyContent=1\n");
    auto result = Run(session, {});
    EXPECT_EQ(result.ExitCode, 0) << LogText();
    EXPECT_TRUE(Logged("Content verified: 6 documents equal")) << LogText();

    result = Run(Session("Codes", "codes", "LoadType=Replace\nVerifyContent=yes\n"), {});
    EXPECT_EQ(result.ExitCode, 1) << LogText();
    EXPECT_TRUE(Logged("The session's VerifyContent=yes is neither 0 nor 1.")) << LogText();
}

}  // namespace
}  // namespace stilbrook
