#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>

#include "E2eServers.h"
#include "mongo/BsonDocument.h"
#include "sqlserver/SqlServerRegistration.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

/// The JSON report of command-line runs however they end: parsed, and its
/// numbers checked against the documents and files the run left.
class RunReportTest : public ::testing::Test {
protected:
    static constexpr const char* kSqlPassword = "report-secret";

    static void SetUpTestSuite() { RegisterSqlServerClasses(); }

    void SetUp() override {
        servers_ = std::make_unique<test::E2eServers>(kSqlPassword);
        servers_->RunSql("Rows", std::string(test::kDigitsSql) + test::BigTableSql("Big", 30000) + "\n" +
                                     test::BigTableSql("Odd", 2000, true));
        std::filesystem::create_directories(dirs_.DataHome() + "/Stilbrook");
    }

    void TearDown() override { servers_.reset(); }

    std::string Session(const std::string& table, const std::string& loadType) {
        std::string path = dirs_.File(table + ".uld");
        std::ofstream(path, std::ios::trunc)
            << "[Convert]\nConvertType=TableToMongoCollection\nSourceType=Table\nDestType=MongoCollection\n"
               "SourceSchema=dbo\nSourceTable=" << table << "\nCollection=" << table << "\nLoadType=" << loadType
            << "\nDestFields=id|v\nKeyFields=id\nLoadRowsType=All\nErrorsToAllow=0\n";
        return path;
    }

    test::ProcessResult Run(const std::string& session, const std::function<void(pid_t)>& whileRunning = {}) {
        std::filesystem::remove(Report());
        std::vector<std::string> arguments{"session=" + session, "logfile=" + dirs_.File("run.log"),
                                           "report=" + Report()};
        for (const auto& param : servers_->LogonParams("Rows", "rows")) arguments.push_back(param);
        return test::RunProcessWatching(STILBROOK_BINARY, arguments, dirs_.Environment(),
                                        whileRunning ? whileRunning : [](pid_t) {});
    }

    std::string Report() const { return dirs_.File("out/report.json"); }

    TBsonDocument ParsedReport() const {
        std::string text = test::FileText(Report());
        TBsonDocument report = TBsonDocument::FromJson(text);
        EXPECT_EQ(report.GetInt64("version"), 1) << text;
        struct stat status {};
        EXPECT_EQ(::stat(Report().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u) << "owner-only";
        return report;
    }

    static TBsonDocument Item(const TBsonDocument& report, int index) {
        return report.GetArray("items").GetDocument(std::to_string(index));
    }

    test::IsolatedUserDirs dirs_;
    std::unique_ptr<test::E2eServers> servers_;
};

TEST_F(RunReportTest, ACleanRunAndARunWithRejectedRowsReportWhatTheyLeft) {
    std::filesystem::create_directories(dirs_.File("out"));
    auto result = Run(Session("Big", "Merge"));
    ASSERT_EQ(result.ExitCode, 0) << result.Stderr;
    TBsonDocument report = ParsedReport();
    EXPECT_EQ(report.GetInt64("exitStatus"), 0);
    EXPECT_EQ(report.TypeOf("error"), TBsonType::Null);
    TBsonDocument item = Item(report, 0);
    EXPECT_EQ(item.GetString("status"), "succeeded");
    EXPECT_EQ(item.GetString("loadType"), "Merge");
    EXPECT_EQ(item.GetString("target"), "Big");
    TBsonDocument rows = item.GetDocument("rows");
    EXPECT_EQ(rows.GetInt64("read"), 30000);
    EXPECT_EQ(rows.GetInt64("written"), servers_->Count("rows", "Big"));
    EXPECT_EQ(rows.GetInt64("inserted"), 30000);
    EXPECT_EQ(rows.GetInt64("rejected"), 0);
    EXPECT_TRUE(rows.GetBool("balanced"));
    EXPECT_EQ(item.TypeOf("rejectedFile"), TBsonType::Null);
    EXPECT_GT(item.GetDouble("rowsPerSecond"), 0);
    EXPECT_EQ(item.GetArray("checks").GetString("0"),
              "Verified: 30000 rows read, 30000 written (30000 inserted, 0 updated, 0 unchanged), 0 rejected");

    result = Run(Session("Odd", "Replace"));
    EXPECT_EQ(result.ExitCode, 2);
    report = ParsedReport();
    EXPECT_EQ(report.GetInt64("exitStatus"), 2);
    item = Item(report, 0);
    EXPECT_EQ(item.GetString("status"), "partly");
    rows = item.GetDocument("rows");
    EXPECT_EQ(rows.GetInt64("rejected"), 1);
    EXPECT_EQ(rows.GetInt64("written"), servers_->Count("rows", "Odd"));
    EXPECT_EQ(rows.GetInt64("read"), rows.GetInt64("written") + rows.GetInt64("rejected"));
    std::string rejected = item.GetString("rejectedFile");
    EXPECT_NE(test::FileText(rejected).find("{not json}"), std::string::npos) << rejected;
}

TEST_F(RunReportTest, AFailedItemAStoppedRunAndARunThatNeverStartedAreReportedToo) {
    std::filesystem::create_directories(dirs_.File("out"));
    auto result = Run(Session("Missing", "Append"));
    EXPECT_EQ(result.ExitCode, 1);
    TBsonDocument report = ParsedReport();
    EXPECT_EQ(report.GetInt64("exitStatus"), 1);
    TBsonDocument item = Item(report, 0);
    EXPECT_EQ(item.GetString("status"), "failed");
    EXPECT_NE(item.GetString("error").find("Missing"), std::string::npos) << item;

    result = Run(Session("Big", "Replace"), [&](pid_t run) {
        servers_->AwaitDocuments("rows", "stilbrook.staging.Big", 3000);
        kill(run, SIGTERM);
    });
    EXPECT_EQ(result.ExitCode, 1);
    report = ParsedReport();
    EXPECT_EQ(report.GetString("stoppedBy"), "SIGTERM");
    EXPECT_EQ(report.GetInt64("exitStatus"), 1);
    item = Item(report, 0);
    EXPECT_LT(item.GetDocument("rows").GetInt64("written"), 30000);

    result = Run(dirs_.File("no-such.uld"));
    EXPECT_EQ(result.ExitCode, 1);
    report = ParsedReport();
    EXPECT_EQ(report.GetString("error"), "session file: " + dirs_.File("no-such.uld") + " not exists.");
    EXPECT_TRUE(report.GetArray("items").IsEmpty());

    std::filesystem::remove_all(dirs_.File("out"));
    result = Run(Session("Big", "Append"));
    EXPECT_EQ(result.ExitCode, 1) << "a report that cannot be written fails the run";
    EXPECT_NE(result.Stderr.find("Cannot write the run report"), std::string::npos) << result.Stderr;
}

}  // namespace
}  // namespace stilbrook
