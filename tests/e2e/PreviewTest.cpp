#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "E2eServers.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "sqlserver/SqlServerRegistration.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

/// "preview=N" shows the documents a run would store and leaves the target
/// exactly as it was, as an independent client sees it.
class PreviewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterSqlServerClasses(); }

    void SetUp() override {
        servers_ = std::make_unique<test::E2eServers>("preview-secret");
        servers_->RunSql("Rows", std::string(test::kDigitsSql) +
                                     "create table dbo.Items (id int not null primary key, name nvarchar(40), "
                                     "version int not null)\n"
                                     "insert into dbo.Items select i + 1, 'item ' + cast(i + 1 as nvarchar(10)), 1 "
                                     "from dbo.D\n");
        TMongoClient client = Client();
        for (int i = 1; i <= 3; ++i) {
            client.Insert("items", TBsonDocument::FromJson("{\"id\": " + std::to_string(-i) + ", \"old\": true}"));
        }
        client.RunCommand(TBsonDocument::FromJson(
            "{\"createIndexes\": \"items\", \"indexes\": [{\"key\": {\"old\": 1}, \"name\": \"by_old\"}]}"));
        std::filesystem::create_directories(dirs_.DataHome() + "/Stilbrook");
    }

    void TearDown() override { servers_.reset(); }

    TMongoClient Client() const { return TMongoClient({"127.0.0.1", servers_->Mongo().Port(), "rows", "", ""}); }

    /// Every collection of the database with its documents' bytes and its
    /// indexes, as one text.
    std::string Target() const {
        TMongoClient client = Client();
        TBsonDocument names =
            client.RunCommand(TBsonDocument::FromJson("{\"listCollections\": 1, \"nameOnly\": true}"))
                .GetDocument("cursor")
                .GetArray("firstBatch");
        std::string state;
        for (const auto& key : names.Keys()) {
            std::string name = names.GetDocument(key).GetString("name");
            state += "[" + name + "]";
            for (const auto& document : servers_->Documents("rows", name)) state += std::string(document.Bytes());
            TBsonDocument list;
            list.AppendUtf8("listIndexes", name);
            state += client.RunCommand(list).GetDocument("cursor").GetArray("firstBatch").ToJson(false);
        }
        return state;
    }

    test::ProcessResult Run(const std::string& extra, const std::string& rows) {
        std::string path = dirs_.File("items.uld");
        std::ofstream(path, std::ios::trunc)
            << "[Convert]\nConvertType=TableToMongoCollection\nSourceType=Table\nDestType=MongoCollection\n"
               "SourceSchema=dbo\nSourceTable=Items\nCollection=items\nDestFields=id|name|version\n"
               "LoadRowsType=All\n" << extra;
        std::vector<std::string> arguments{"session=" + path, "logfile=" + dirs_.File("run.log"), "preview=" + rows};
        for (const auto& param : servers_->LogonParams("Rows", "rows")) arguments.push_back(param);
        return test::RunProcessWatching(STILBROOK_BINARY, arguments, dirs_.Environment(), [](pid_t) {});
    }

    std::string LogText() const { return test::FileText(dirs_.File("run.log")); }
    bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }

    test::IsolatedUserDirs dirs_;
    std::unique_ptr<test::E2eServers> servers_;
};

TEST_F(PreviewTest, ThePreviewShowsTheDocumentsAndLeavesTheTargetByteForByteAsItWas) {
    const std::string before = Target();
    struct Case {
        std::string what;
        std::string session;
        std::vector<std::string> shown;
        std::string fate;
    };
    const Case cases[] = {
        {"a Replace", "LoadType=Replace\n",
         {"\"id\": NumberLong(1), \"name\": \"item 1\", \"version\": NumberLong(1)}",
          "\"id\": NumberLong(3), \"name\": \"item 3\""},
         "Preview of items: Replace: replaces the 3 documents of items when the load has verified"},
        {"an incremental merge carrying deletes over",
         "LoadType=Merge\nIncrementalColumn=version\nSyncDeletes=1\n",
         {"{\"_id\": NumberLong(1), \"id\": NumberLong(1), \"name\": \"item 1\", \"version\": NumberLong(1)}",
          "{\"_id\": NumberLong(3), \"id\": NumberLong(3), \"name\": \"item 3\""},
         "Preview of items: Merge: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = Run(c.session, "3");
        ASSERT_EQ(result.ExitCode, 0) << LogText();
        for (const auto& text : c.shown) EXPECT_TRUE(Logged(text)) << text << "\n" << LogText();
        EXPECT_FALSE(Logged("item 4")) << "three rows only";
        EXPECT_TRUE(Logged(c.fate)) << LogText();
        EXPECT_TRUE(Logged("Preview: 3 rows read, 3 shown, 0 rejected; nothing was written to the target"))
            << LogText();
        EXPECT_FALSE(Logged("Recorded the mark")) << LogText();
        EXPECT_EQ(Target(), before) << "no document, index, lock, lease, staging or state";
    }

    auto result = Run("LoadType=Replace\n", "many");
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_TRUE(Logged("preview=many is not a number of rows from 1 to 10000; nothing was run")) << LogText();
    EXPECT_EQ(Target(), before);
}

}  // namespace
}  // namespace stilbrook
