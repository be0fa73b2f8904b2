/*
 * Runs the real executable twice per demo session, with a MongoDB batch size of 1 and then of
 * 1000, and compares what the two runs leave behind. The test parameter names the session file and
 * the collections it fills; RunWithBatchSize copies the session, starts the process and gathers
 * exit status, log, rejected rows and documents into a RunResult. The two runs of a test share one
 * private home but write to different databases, so per-run files are cleared and database names
 * evened out before the comparison. The servers are static and outlive the single tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "E2eServers.h"
#include "mongo/BsonDocument.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

struct DemoSession {
    const char* File;
    std::vector<std::string> Collections;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the session's file name
// when a test fails, instead of the raw bytes of the struct.
void PrintTo(const DemoSession& session, std::ostream* out) { *out << session.File; }

/// What one run left behind, in a form two runs can be compared in.
struct RunResult {
    int ExitCode = -1;
    std::vector<std::string> Log;
    std::string Rejected;
    std::vector<std::vector<std::string>> Collections;
};

/// The demo sessions run with one insert per row and with inserts of 1000
/// documents must leave the same documents, rejected rows, log and exit
/// status: batching changes how rows travel, never what becomes of them.
class BatchSizeTest : public ::testing::TestWithParam<DemoSession> {
protected:
    static constexpr const char* kSqlPassword = "batch-secret";

    static void SetUpTestSuite() {
        servers_ = test::E2eServers::WithDemoShop(kSqlPassword);
    }
    static void TearDownTestSuite() { servers_.reset(); }

    RunResult RunWithBatchSize(const std::string& batchSize, const std::string& database) {
        const DemoSession& demo = GetParam();
        std::string session = dirs_.File(demo.File);
        // The second run of a test copies to the same path as the first, so without
        // overwrite_existing copy_file would throw.
        std::filesystem::copy_file(std::string(STILBROOK_SOURCE_DIR) + "/examples/sessions/" + demo.File, session,
                                   std::filesystem::copy_options::overwrite_existing);
        std::string log = dirs_.File("run.log");
        // Both runs log to the same path; removing the file first keeps lines of the first run out
        // of the second run's result.
        std::filesystem::remove(log);
        std::vector<std::string> arguments{"session=" + session, "logfile=" + log};
        for (const auto& param : servers_->LogonParams("DemoShop", database)) arguments.push_back(param);
        auto environment = dirs_.Environment();
        environment.emplace_back("STILBROOK_MONGO_BATCH_SIZE", batchSize);

        RunResult result;
        result.ExitCode = test::RunProcess(STILBROOK_BINARY, arguments, environment).ExitCode;
        result.Log = LogLines(test::FileText(log), database);
        // This form of directory_iterator throws when the folder does not exist, so a run must
        // have created it by now.
        for (const auto& entry : std::filesystem::directory_iterator(dirs_.Home() + "/Documents/Stilbrook")) {
            if (entry.path().extension() == ".csv") result.Rejected += test::FileText(entry.path());
        }
        for (const auto& collection : demo.Collections) result.Collections.push_back(Shown(database, collection));
        // The folder is emptied after it has been read, or the rejected rows of the first run
        // would be counted again for the second.
        std::filesystem::remove_all(dirs_.Home() + "/Documents/Stilbrook");
        return result;
    }

    /// The log without time stamps and durations, the database named alike.
    static std::vector<std::string> LogLines(const std::string& text, const std::string& database) {
        std::vector<std::string> lines;
        // The anchor limits the match to the head of a line: "[2023-01-05 10:20:30:123] Start"
        // becomes "Start".
        std::regex stamp(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{3}\] )");
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (line.find("Elapsed") != std::string::npos) continue;
            line = std::regex_replace(line, stamp, "");
            // The two runs use names ending in "_1" and "_k", which would make otherwise equal
            // lines differ. With both replaced, "into x_1.orders" and "into x_k.orders" each read
            // "into DB.orders".
            for (auto at = line.find(database); at != std::string::npos; at = line.find(database, at)) {
                line.replace(at, database.size(), "DB");
            }
            lines.push_back(line);
        }
        return lines;
    }

    /// The collection's documents as JSON, in the order they were stored;
    /// an "_id" the writer made is left out, as it differs from run to run.
    static std::vector<std::string> Shown(const std::string& database, const std::string& collection) {
        std::vector<std::string> shown;
        for (auto& document : servers_->Documents(database, collection)) {
            std::string json = document.ToJson(false);
            // The pattern matches an ObjectId followed by another field, so {"_id":
            // ObjectId("..."), "a": 1} shows as {"a": 1}. An "_id" mapped from a numeric column
            // stays in and is compared.
            shown.push_back(std::regex_replace(json, std::regex(R"("_id": ObjectId\("[0-9a-f]{24}"\), )"), ""));
        }
        return shown;
    }

    test::IsolatedUserDirs dirs_;
    static inline std::unique_ptr<test::E2eServers> servers_;
};

TEST_P(BatchSizeTest, OneInsertPerRowAndBatchesLeaveTheSame) {
    std::string prefix = test::TestDatabaseName("batch_");
    // Cutting the name before the suffix is added keeps the suffix whole and the name at 52
    // characters or fewer, under MongoDB's limit of 63 bytes.
    RunResult alone = RunWithBatchSize("1", prefix.substr(0, 50) + "_1");
    RunResult batched = RunWithBatchSize("1000", prefix.substr(0, 50) + "_k");
    EXPECT_EQ(batched.ExitCode, alone.ExitCode);
    EXPECT_EQ(batched.Log, alone.Log);
    EXPECT_EQ(batched.Rejected, alone.Rejected);
    EXPECT_EQ(batched.Collections, alone.Collections);
    // Two runs that both wrote nothing would also be equal, so the collections must hold something
    // for the comparison to count.
    for (const auto& documents : alone.Collections) EXPECT_FALSE(documents.empty());
}

INSTANTIATE_TEST_SUITE_P(
    DemoSessions, BatchSizeTest,
    ::testing::Values(DemoSession{"customers.uld", {"customers"}},
                      DemoSession{"delivered_orders.ulq", {"delivered_orders"}},
                      DemoSession{"quarterly_sales.uls", {"sales_2023"}},
                      DemoSession{"shop_tables.ula",
                                  {"catalog", "orders", "order_items", "events", "reviews", "warehouses"}}),
    [](const ::testing::TestParamInfo<DemoSession>& info) {
        std::string name = info.param.File;
        return name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace stilbrook
