/*
 * Runs whole sessions and checks that the rows read, written, rejected and skipped agree in three
 * places: the documents in the target, the status of the executor and the lines of run.log. The
 * tests arrange a failure on the table or the target first, then run the session and compare the
 * counts. A run usually returns true even when an item fails, so failures are looked for in
 * ItemsFailed() and the log. The last test checks the wording of the count lines without a run.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "engine/ConvertStatus.h"
#include "engine/ItemCounts.h"

namespace stilbrook {
namespace {

using test::EngineFixture;

/// Every row read must end up written or rejected, and the run must say so:
/// row windows over counted and uncounted sources, sources and targets lost
/// on the way, and the per-item check of the counts.
class RowAccountingTest : public EngineFixture {
protected:
    // Column 0 of a document is the key. Asking for an unknown collection creates it empty in the
    // target, so the result is then an empty list.
    std::vector<std::string> Keys(const std::string& collection) {
        std::vector<std::string> keys;
        for (const auto& row : target_.Documents[collection]) keys.push_back(row.at(0));
        return keys;
    }
    // Gives the keys in the form NumberedTable writes them: from 3 and count 2 give k3 and k4, and
    // count 0 gives none.
    static std::vector<std::string> KeyRange(std::int64_t from, std::int64_t count) {
        std::vector<std::string> keys;
        for (std::int64_t k = from; k < from + count; ++k) keys.push_back("k" + std::to_string(k));
        return keys;
    }
    // The whole entry must be equal, so a line with one more count at its end does not match.
    bool Logged(const std::string& line) const {
        auto lines = LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool LoggedStartingWith(const std::string& start) const {
        auto lines = LogLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    }
};

TEST_F(RowAccountingTest, RowWindowsGiveTheRowsAndCountsOfTheirSkipAndLoad) {
    constexpr std::int64_t kTotal = 5;
    struct Case {
        std::int64_t skip, load;
    };
    // Skip 0, 1, total-1, total, total+1 against load 0, 1, the rest and more.
    std::vector<Case> cases;
    for (std::int64_t skip : {0, 1, 4, 5, 6}) {
        // Held at 0, because skip 6 of 5 rows would otherwise ask for a load of -1.
        std::int64_t rest = std::max<std::int64_t>(kTotal - skip, 0);
        for (std::int64_t load : {std::int64_t{0}, std::int64_t{1}, rest, rest + 1}) cases.push_back({skip, load});
    }
    for (bool counted : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE("skip " + std::to_string(c.skip) + " load " + std::to_string(c.load) +
                         (counted ? " counted" : " uncounted"));
            // The database, the target and the log outlive one pass of the loop. Without clearing
            // them, documents, journal entries or log lines of an earlier case could satisfy the
            // checks of this one.
            database_.Tables.clear();
            target_.Documents.clear();
            target_.Journal.clear();
            std::filesystem::remove(File("run.log"));
            // An uncounted table does not tell its number of rows beforehand, so the window has to
            // be found by reading.
            NumberedTable("items", kTotal).Uncounted = !counted;
            auto session = TableSession("items", "people");
            session->RowsSelect().LoadRowsType = "Part";
            session->RowsSelect().SkipRows = c.skip;
            session->RowsSelect().LoadRows = c.load;
            EXPECT_TRUE(Run(*session));
            // Skipping all rows or more is an error of the item and not an empty success, though
            // the run itself still returns true.
            if (c.skip >= kTotal) {
                EXPECT_TRUE(Logged("Error: Skip rows (" + std::to_string(c.skip) + ") >= Total rows (5)"));
                EXPECT_EQ(executor_.ItemsFailed(), 1);
                EXPECT_TRUE(target_.Journal.empty()) << "the writer never started";
                continue;
            }
            // Skip 4 and load 2 leave one row, so only k5 is expected.
            std::int64_t rows = std::min(c.load, kTotal - c.skip);
            EXPECT_EQ(Keys("people"), KeyRange(c.skip + 1, rows));
            EXPECT_EQ(executor_.TotalRecords(), rows);
            EXPECT_EQ(executor_.Converter().Status().TotalRows, rows);
            // A counted source with nothing to load is not read at all.
            std::int64_t skipped = counted && rows == 0 ? 0 : c.skip;
            // Skipped rows were read too, so they are in both the first and the last count: skip 1
            // and load 1 give 2 read, 1 written, 0 rejected, 1 skipped.
            TItemCounts counts{rows + skipped, rows, 0, skipped};
            EXPECT_TRUE(Logged(counts.VerificationLine())) << counts.VerificationLine();
            EXPECT_EQ(executor_.ItemsFailed(), 0);
        }
    }
}

TEST_F(RowAccountingTest, AnUncountedSourceIsReadToItsEndAndReportsItsTrueCount) {
    NumberedTable("items", 7).Uncounted = true;
    auto session = TableSession("items", "people");
    EXPECT_TRUE(Run(*session));
    EXPECT_EQ(Keys("people").size(), 7u);
    EXPECT_EQ(executor_.TotalRecords(), 7);
    // The total was unknown at the start and holds the real count once the end is reached.
    EXPECT_EQ(executor_.Converter().Status().TotalRows, 7);
    EXPECT_TRUE(Logged("Verified: 7 rows read, 7 written, 0 rejected"));
    EXPECT_TRUE(Logged("Total Convert Records: 7"));
}

TEST_F(RowAccountingTest, ASourceLostOnTheWayFailsTheItemWithItsCounts) {
    // Past the ten rows the source options read as a sample.
    NumberedTable("items", 20).FailNextAt = 14;
    auto session = TableSession("items", "people");
    EXPECT_TRUE(Run(*session));
    // The 14 rows delivered before the failure stay in the target; they are not taken back.
    EXPECT_EQ(Keys("people").size(), 14u);
    EXPECT_EQ(executor_.ItemsFailed(), 1);
    EXPECT_TRUE(Logged("Read Data Error, at: Row 14: Communication link failure"));
    EXPECT_TRUE(Logged("Item failed after 14 rows read, 14 written, 0 rejected"));
    EXPECT_FALSE(std::filesystem::exists(File("items_bad.csv"))) << "a read failure is not a rejected row";
}

TEST_F(RowAccountingTest, ATargetLostOnTheWayFailsTheItemWithoutRejectingRows) {
    NumberedTable("items", 10);
    // Three rows are stored and the fourth is read but finds no target, hence 4 read, 3 written
    // and 1 not stored.
    target_.LostAfter = 3;
    auto session = TableSession("items", "people");
    // An allowance of 0 sets no limit, so it is the lost connection and not the error count that
    // ends the item.
    session->Misc().ErrorsToAllow = 0;
    EXPECT_TRUE(Run(*session));
    EXPECT_EQ(Keys("people").size(), 3u);
    EXPECT_EQ(executor_.ItemsFailed(), 1);
    EXPECT_TRUE(Logged("Lost the connection to the target"));
    EXPECT_TRUE(Logged("Item failed after 4 rows read, 3 written, 0 rejected, 1 not stored"));
    EXPECT_FALSE(std::filesystem::exists(File("items_bad.csv")));
}

TEST_F(RowAccountingTest, CountsThatDoNotAddUpFailTheItemAndTheSummarySaysSo) {
    NumberedTable("first", 3);
    NumberedTable("second", 2);
    // Both tables have a row k2, so each item comes out one row short: 2 of 3 written and 1 of 2.
    target_.UnacknowledgedKeys = {"k2"};
    auto session = ManyTablesSession("TableSetToMongoCollectionSet", {"first", "second"});
    EXPECT_TRUE(Run(*session));
    EXPECT_TRUE(Logged("NOT VERIFIED: 3 rows read, 2 written, 0 rejected; 1 row neither written nor rejected"));
    EXPECT_TRUE(Logged("NOT VERIFIED: 2 rows read, 1 written, 0 rejected; 1 row neither written nor rejected"));
    EXPECT_EQ(executor_.ItemsFailed(), 2);
    auto lines = LogLines();
    // The summary must be the very end of the log. The subtraction needs at least three entries
    // there.
    std::vector<std::string> tail(lines.end() - 3, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"NOT VERIFIED 2 tables:", "first", "second"}));
}

TEST_F(RowAccountingTest, RejectedRowsAndABatchWriterStillAddUp) {
    NumberedTable("items", 10);
    // Ten rows go in batches of 4, 4 and 2: k3 is refused inside the first batch, while k9 and k10
    // make up the whole last one.
    target_.BatchSize = 4;
    target_.RejectedKeys = {"k3", "k9", "k10"};
    auto session = TableSession("items", "people");
    EXPECT_TRUE(Run(*session));
    EXPECT_TRUE(Logged("Verified: 10 rows read, 7 written, 3 rejected"));
    EXPECT_EQ(executor_.Converter().Status().Converted, 7);
}

TEST_F(RowAccountingTest, AFailingFirstTableOfAnNTo1RunLeavesTheCollectionToTheNext) {
    // The table fails when it is opened, so it delivers no row before the next table has its turn.
    NumberedTable("first", 2).FailOpen = true;
    NumberedTable("second", 3);
    NumberedTable("third", 1);
    auto session = ManyTablesSession("TableSetToMongoCollection", {"first", "second", "third"});
    auto& dest = dynamic_cast<TMongoCollectionDestOptions&>(session->DestSet().DestOptions());
    dest.Collection = "all";
    dest.LoadType = "Replace";
    dest.FieldNames = {"key", "name", "note"};
    // An older document shows whether the replacement took place although the first table failed.
    target_.Documents["all"] = {{"old"}};
    EXPECT_TRUE(Run(*session));
    EXPECT_TRUE(Logged("Cannot open first"));
    // The second table gives k1 to k3 and the third its own k1; equal keys from different tables
    // are both kept.
    EXPECT_EQ(Keys("all"), (std::vector<std::string>{"k1", "k2", "k3", "k1"}));
    // The collection is dropped once for the whole run. A drop for each table would remove the
    // rows of the second when the third begins.
    EXPECT_EQ(target_.Journal, (std::vector<std::string>{"BeforeWork all", "drop all", "AfterWork all"}));
    EXPECT_EQ(executor_.ItemsFailed(), 1);
    EXPECT_EQ(executor_.SucceededItems(), (std::vector<std::string>{"second", "third"}));
}

TEST_F(RowAccountingTest, ARejectedRowThatCannotBeSavedFailsTheItem) {
    NumberedTable("items", 3);
    target_.RejectedKeys = {"k2"};
    // Neither the reader's folder nor the documents folder can take the file.
    database_.BadFileFolder = File("not-a-folder");
    // A plain file takes the place of the folder, so nothing can be created below that path.
    std::ofstream(File("not-a-folder")) << "x";
    std::filesystem::create_directories(dirs_.Home());
    // The real folder has to go first, as a file cannot be opened for writing under the name of an
    // existing folder.
    std::filesystem::remove_all(dirs_.Home() + "/Documents");
    std::ofstream(dirs_.Home() + "/Documents") << "x";
    auto session = TableSession("items", "people");
    EXPECT_TRUE(Run(*session));
    EXPECT_EQ(executor_.ItemsFailed(), 1);
    EXPECT_TRUE(LoggedStartingWith("Cannot create the rejected-rows file \"")) << ReadAll(File("run.log"));
    // k1 is written; k2 is refused and cannot be saved either, so it counts as not stored instead
    // of rejected. The item stops there, and k3 is not read.
    EXPECT_TRUE(Logged("Item failed after 2 rows read, 1 written, 0 rejected, 1 not stored"));
}

TEST_F(RowAccountingTest, LongValuesAreCutInTheLogAndKeptWholeInTheRejectedRowsFile) {
    auto& table = NumberedTable("items", 2);
    std::string longValue(5000, 'x');
    // Row 2 (k2), column 2 (note): columns are counted from 0, as in the "Col: 2" of the log.
    table.Rows[1][2] = longValue;
    target_.RejectedKeys = {"k2"};
    auto session = TableSession("items", "people");
    EXPECT_TRUE(Run(*session));
    std::string log = ReadAll(File("run.log"));
    EXPECT_EQ(log.find(longValue), std::string::npos);
    // The log keeps the first 200 characters and states the full length.
    EXPECT_NE(log.find("Col: 2  Value: " + std::string(200, 'x') + "... (5000 characters)  Length: 5000"),
              std::string::npos)
        << log.substr(0, 2000);
    EXPECT_NE(ReadAll(File("items_bad.csv")).find(longValue), std::string::npos);
}

TEST(ItemCountsTest, LinesSayWhatAddsUpAndWhatDoesNot) {
    struct Case {
        TItemCounts counts;
        std::string verification, failure;
    };
    // The counts are rows read, written, rejected, skipped and sent without an answer. What is
    // missing is read less the next three: 1600 - 500 - 0 - 0 = 1100. The failure line splits this
    // into the 1000 sent and the 100 left over as not stored. With 5 read and 6 written the
    // difference is negative, so the verification line names the surplus and the failure line adds
    // nothing.
    const Case cases[] = {
        {{1, 1, 0, 0}, "Verified: 1 row read, 1 written, 0 rejected", "Item failed after 1 row read, 1 written, 0 rejected"},
        {{15, 3, 2, 10}, "Verified: 15 rows read, 3 written, 2 rejected, 10 skipped",
         "Item failed after 15 rows read, 3 written, 2 rejected, 10 skipped"},
        {{5, 3, 0, 0}, "NOT VERIFIED: 5 rows read, 3 written, 0 rejected; 2 rows neither written nor rejected",
         "Item failed after 5 rows read, 3 written, 0 rejected, 2 not stored"},
        {{5, 6, 0, 0}, "NOT VERIFIED: 5 rows read, 6 written, 0 rejected; 1 row more written and rejected than read",
         "Item failed after 5 rows read, 6 written, 0 rejected"},
        {{1500, 500, 0, 0, 1000},
         "NOT VERIFIED: 1500 rows read, 500 written, 0 rejected; 1000 rows neither written nor rejected",
         "Item failed after 1500 rows read, 500 written, 0 rejected, 1000 sent, not acknowledged: MongoDB may "
         "hold some of them"},
        {{1600, 500, 0, 0, 1000},
         "NOT VERIFIED: 1600 rows read, 500 written, 0 rejected; 1100 rows neither written nor rejected",
         "Item failed after 1600 rows read, 500 written, 0 rejected, 1000 sent, not acknowledged: MongoDB may "
         "hold some of them; 100 not stored"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.counts.VerificationLine(), c.verification);
        EXPECT_EQ(c.counts.FailureLine(), c.failure);
    }
}

}  // namespace
}  // namespace stilbrook
