/*
 * Runs the built program as a child process against the suite's SQL Server and MongoDB test
 * servers, and checks that loading the tables of one session side by side changes neither the
 * result nor the report. A test copies a sample session into its own directories, runs it into a
 * database named for that run, and then judges by exit code, log text and the documents read back.
 * The servers are shared by the tests and nothing is emptied in between, so runs to be compared
 * need database names of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "E2eServers.h"
#include "mongo/BsonDocument.h"
#include "sqlserver/SqlServerRegistration.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

/// "workers=N": the items of a run of many tables loaded side by side, each
/// worker with connections of its own, against both test servers.
class ParallelItemsTest : public ::testing::Test {
protected:
    static constexpr const char* kSqlPassword = "workers-secret";

    static void SetUpTestSuite() { servers_ = test::E2eServers::WithDemoShop(kSqlPassword); }
    static void TearDownTestSuite() { servers_.reset(); }

    // The program gets a copy in the test's own directories, so the example in the source tree is
    // left alone. Asking for the same name again overwrites the earlier copy.
    std::string Session(const std::string& name) {
        std::string target = dirs_.File(name);
        std::filesystem::copy_file(std::string(STILBROOK_SOURCE_DIR) + "/examples/sessions/" + name, target,
                                   std::filesystem::copy_options::overwrite_existing);
        return target;
    }

    // The arguments in `more` come last, after the session, the log and the logon parameters. The
    // log name is resolved by dirs_.File, as LogText does, so both take the same short name.
    test::ProcessResult Run(const std::string& session, const std::string& database, const std::string& log,
                            const std::vector<std::string>& more) {
        std::vector<std::string> arguments{"session=" + session, "logfile=" + dirs_.File(log)};
        for (const auto& param : servers_->LogonParams("DemoShop", database)) arguments.push_back(param);
        arguments.insert(arguments.end(), more.begin(), more.end());
        return test::RunProcess(STILBROOK_BINARY, arguments, dirs_.Environment());
    }

    std::string LogText(const std::string& log) const { return test::FileText(dirs_.File(log)); }

    /// Each collection of `database` (but the run's own) with its documents
    /// as JSON without their ObjectId "_id", sorted: what two runs must
    /// agree on.
    std::map<std::string, std::vector<std::string>> Contents(const std::string& database) const {
        TMongoClient client({"127.0.0.1", servers_->Mongo().Port(), database, "", ""});
        TBsonDocument answer = client.RunCommand(TBsonDocument::FromJson(R"({"listCollections": 1})"));
        // Only the cursor's first batch is read, so the database must have few enough collections
        // to be listed in one batch.
        TBsonDocument batch = answer.GetDocument("cursor").GetArray("firstBatch");
        std::map<std::string, std::vector<std::string>> contents;
        for (const auto& key : batch.Keys()) {
            std::string name = batch.GetDocument(key).GetString("name");
            // Searching backwards from position 0 can match at the start only, so this is a test
            // for the prefix.
            if (name.rfind("stilbrook.", 0) == 0) continue;
            // Taking the entry before reading documents keeps an empty collection in the map, so
            // it still counts in a comparison.
            std::vector<std::string>& documents = contents[name];
            for (auto& document : servers_->Documents(database, name)) {
                // A generated ObjectId differs from run to run. An "_id" of another type is kept
                // and compared.
                if (document.TypeOf("_id") == TBsonType::ObjectId) document.Remove("_id");
                documents.push_back(document.ToJson(false));
            }
            std::sort(documents.begin(), documents.end());
        }
        return contents;
    }

    /// The report's lines from "Start Convert" to "End Convert", but for the
    /// time stamps.
    static std::vector<std::string> ReportLines(const std::string& log) {
        // Takes every line of the text it is given; a caller who wants just a part cuts the text
        // first.
        std::vector<std::string> lines;
        std::istringstream in(log);
        std::string line;
        while (std::getline(in, line)) {
            // The log ends its lines with "\r\n" and getline removes only the "\n".
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Cuts at the first "] ", so "[stamp] [info]\tLoading" becomes "[info]\tLoading": the
            // level is followed by a tab and does not match. A line without a stamp stays whole.
            std::size_t stamp = line.find("] ");
            lines.push_back(stamp == std::string::npos ? line : line.substr(stamp + 2));
        }
        return lines;
    }

    test::IsolatedUserDirs dirs_;
    static inline std::unique_ptr<test::E2eServers> servers_;
};

TEST_F(ParallelItemsTest, FourWorkersLeaveWhatOneLeavesAndEachItemReportsInOnePiece) {
    std::string session = Session("shop_tables.ula");
    auto one = Run(session, "one_worker", "one.log", {"workers=1", "verify=count"});
    auto four = Run(session, "four_workers", "four.log", {"workers=4", "verify=count"});
    EXPECT_EQ(four.ExitCode, one.ExitCode) << LogText("four.log");
    auto contents = Contents("one_worker");
    // Without this count, two empty databases would compare as equal below.
    EXPECT_EQ(contents.size(), 6u) << LogText("one.log");
    EXPECT_EQ(Contents("four_workers"), contents);

    std::string log = LogText("four.log");
    EXPECT_NE(log.find("Loading 6 tables in 6 parts, 4 at a time;"), std::string::npos) << log;
    // The closing lines are the whole run's, once, as with one worker.
    for (const char* line : {"Total 6 tables", "Converted 6 tables"}) {
        // The "] " before and the line end after pin the whole line. Equal first and last
        // positions mean it occurs at most once; the second check rules out that both are npos.
        std::string text = std::string("] ") + line + "\r\n";
        EXPECT_EQ(log.find(text), log.rfind(text)) << log;
        EXPECT_NE(log.find(text), std::string::npos) << log;
    }
    // Only the closing part is compared, because the order of the lines before it depends on how
    // the workers take turns. A log without the totals line makes substr throw.
    auto summary = [](const std::string& text) {
        return text.substr(text.find("] Total Convert Records"));
    };
    std::string oneLog = LogText("one.log");
    auto lines = [](const std::string& text) {
        std::vector<std::string> out = ReportLines(text);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(lines(summary(log)), lines(summary(oneLog))) << "the same totals, failures and checks";

    // From an item's staging collection made to its load put in place, no
    // other item's line: one table, one collection.
    std::vector<std::string> report = ReportLines(log);
    int items = 0;
    for (std::size_t i = 0; i < report.size(); ++i) {
        const std::string start = "[info]\tLoading into four_workers.stilbrook.staging.";
        if (report[i].rfind(start, 0) != 0) continue;
        // The name lies between the fixed start and the first ';': "...staging.abc; ..." gives
        // "abc".
        std::string collection = report[i].substr(start.size(), report[i].find(';') - start.size());
        std::size_t end = i;
        // The comma after the name keeps a collection from matching one whose name merely begins
        // with it.
        while (end < report.size() &&
               report[end].find("Put the loaded documents in place as four_workers." + collection + ",") ==
                   std::string::npos) {
            ++end;
        }
        // This must stop the test, since the next loop reads report[end] too.
        ASSERT_LT(end, report.size()) << collection << "\n" << log;
        int tables = 0;
        for (std::size_t k = i; k <= end; ++k) {
            tables += report[k].rfind("From Table: ", 0) == 0 ? 1 : 0;
            if (report[k].rfind("To Collection: ", 0) == 0) EXPECT_EQ(report[k], "To Collection: " + collection) << log;
            if (k > i) EXPECT_EQ(report[k].find("Loading into"), std::string::npos) << collection << "\n" << log;
        }
        EXPECT_EQ(tables, 1) << collection << "\n" << log;
        ++items;
    }
    EXPECT_EQ(items, 6) << log;
}

TEST_F(ParallelItemsTest, TablesIntoOneCollectionStayWithOneWorker) {
    std::string session = Session("quarterly_sales.uls");
    auto result = Run(session, "quarters", "quarters.log", {"workers=4"});
    EXPECT_EQ(result.ExitCode, 0) << LogText("quarters.log");
    // Four workers are allowed, yet the three parts run one at a time because they share a target
    // collection.
    EXPECT_NE(LogText("quarters.log").find("Loading 3 tables in 3 parts, 1 at a time;"), std::string::npos) << LogText("quarters.log");
    EXPECT_EQ(servers_->Count("quarters", "sales_2023"), 1200);

    result = Run(session, "quarters", "bad.log", {"workers=0"});
    EXPECT_EQ(result.ExitCode, 1);
    // The message is looked for in the log and in stderr together, so either place will do.
    EXPECT_NE((LogText("bad.log") + result.Stderr).find("workers=0 is not a number of items loaded at once from 1 to 64."),
              std::string::npos)
        << LogText("bad.log") << result.Stderr;
}

}  // namespace
}  // namespace stilbrook
