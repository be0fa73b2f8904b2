#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "engine/BatchGrid.h"
#include "engine/ConvertStatus.h"
#include "engine/ElapsedText.h"
#include "engine/GridBatchOutputer.h"
#include "engine/GUIProgressMonitor.h"
#include "engine/MessageList.h"
#include "engine/ProgressBatchOutputer.h"
#include "engine/ProgressControls.h"
#include "engine/ProgressConvertOutputer.h"
#include "engine/RateText.h"

namespace stilbrook {
namespace {

/// Controls that remember what they were told, and how often the status changed.
class RecordingControls : public TProgressControls {
public:
    std::int64_t Maximum = 0;
    std::int64_t Position = 0;
    std::string Status;
    std::string Message;
    std::string Percent;
    int StatusUpdates = 0;

    std::int64_t BarMaximum() const override { return Maximum; }
    void SetBarMaximum(std::int64_t maximum) override { Maximum = maximum; }
    void SetBarPosition(std::int64_t position) override { Position = position; }
    std::string StatusText() const override { return Status; }
    // Counts calls, not changes: setting the same text twice adds two, which is what the refresh
    // tests rely on.
    void SetStatusText(const std::string& text) override {
        Status = text;
        ++StatusUpdates;
    }
    void SetMessageText(const std::string& text) override { Message = text; }
    void SetPercentText(const std::string& text) override { Percent = text; }
};

class RecordingMessages : public TMessageList {
public:
    std::vector<std::string> Lines;
    void AddLine(const std::string& text) override { Lines.push_back(text); }
    void Clear() override { Lines.clear(); }
};

TEST(ElapsedTextTest, HoursMinutesSecondsAndMilliseconds) {
    EXPECT_EQ(ElapsedText(0, true), "00:00:00.000");
    // 3723045 ms is 1 h (3600000), 2 min (120000), 3 s (3000) and 45 ms.
    EXPECT_EQ(ElapsedText(3723045, true), "01:02:03.045");
    // Without milliseconds the text is rounded to the nearest second, not cut: 3.545 s shows as
    // 04.
    EXPECT_EQ(ElapsedText(3723545, false), "01:02:04");
    // Hours run on past 24 and may take three digits; they do not wrap into days.
    EXPECT_EQ(ElapsedText(360000000, true), "100:00:00.000");
}

TEST(RateTextTest, WholeRowsPerSecondAndUnderAMillisecondCountsAsOne) {
    EXPECT_EQ(RateText(1200, 2000), "600 rows/s");
    // 1 row in 3 ms is 333.3 rows per second, and the fraction is dropped.
    EXPECT_EQ(RateText(1, 3), "333 rows/s");
    EXPECT_EQ(RateText(0, 5000), "0 rows/s");
    // A time of 0 ms is taken as 1 ms, which avoids a division by zero: 7 * 1000 / 1.
    EXPECT_EQ(RateText(7, 0), "7000 rows/s");
}

TEST(ProgressStepTest, StepGrowsWithTheTotalUpToTheCap) {
    // The step is 1 below 100 rows, 10 below 1000 and 100 up to 10000. Beyond that it is a
    // hundredth of the total, rounded up, so 10001 gives 101; 250000 would give 2500 and is held
    // at the cap of 1000. An unknown total (-1) shows each row.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {50, 1}, {99, 1}, {100, 10}, {999, 10}, {5000, 100}, {9999, 100},
        {10000, 100}, {10001, 101}, {250000, 1000}, {-1, 1}};
    for (const auto& [total, step] : cases) {
        EXPECT_EQ(TProgressConvertOutputer::StepFor(total, 1000), step) << total;
    }
}

class ProgressConvertOutputerTest : public ::testing::Test {
protected:
    // The controls, the message list and the status are handed over before Bind, so that events
    // fired by the status afterwards find them in place.
    ProgressConvertOutputerTest() {
        outputer_.Monitor().Setup(&controls_);
        outputer_.SetMessageList(&messages_);
        outputer_.SetStatus(&status_);
        outputer_.Bind();
    }
    /// Runs `rows` rows through the status and counts the status refreshes.
    int Refreshes(std::int64_t total, std::int64_t rows) {
        // The total is set before Start, so the run begins with the total it is meant to have.
        status_.TotalRows = total;
        status_.Start();
        // Taken after Start, so a refresh made by starting the run is not counted.
        int before = controls_.StatusUpdates;
        for (std::int64_t row = 1; row <= rows; ++row) {
            status_.Converted = row;
            status_.FireProgress();
        }
        return controls_.StatusUpdates - before;
    }
    // The outputer is given the addresses of the other three members. It is declared last and so
    // destroyed first, while they still exist.
    RecordingControls controls_;
    RecordingMessages messages_;
    TConvertStatus status_;
    TProgressConvertOutputer outputer_;
};

TEST_F(ProgressConvertOutputerTest, ProgressIsShownEveryStepRows) {
    // Rows divided by the step: 50 / 1, 5000 / 100 and 250000 / 1000.
    EXPECT_EQ(Refreshes(50, 50), 50);
    EXPECT_EQ(Refreshes(5000, 5000), 50);
    EXPECT_EQ(Refreshes(250000, 250000), 250);
}

TEST_F(ProgressConvertOutputerTest, StatusTextShowsCountTotalAndPercent) {
    // A total of 200 gives a step of 10, so row 100 is itself a refresh and the text shows exactly
    // 100. A row count between two steps would leave the earlier count on display.
    Refreshes(200, 100);
    EXPECT_EQ(controls_.Position, 100);
    EXPECT_EQ(controls_.Percent, "50 %");
    EXPECT_TRUE(std::regex_match(
        controls_.Status,
        std::regex(R"(100 records / 200 records    Elapsed: \d\d:\d\d:\d\d    Remaining: \d\d:\d\d:\d\d)")))
        << controls_.Status;
}

TEST_F(ProgressConvertOutputerTest, UnknownTotalGrowsTheBar) {
    Refreshes(-1, 30);
    // With no total the maximum is kept one ahead of the position, so the bar does not look full
    // while rows still come.
    EXPECT_EQ(controls_.Maximum, 31);
    EXPECT_EQ(controls_.Position, 30);
    EXPECT_EQ(controls_.Status.rfind("30 records / > 30 records", 0), 0u) << controls_.Status;
}

TEST_F(ProgressConvertOutputerTest, EndWithoutErrorsShowsNoMessage) {
    status_.SourceText = "From Table: items";
    status_.DestText = "To Collection: people";
    Refreshes(10, 10);
    // Finish adds the closing summary as the last line of the list; it has milliseconds, which the
    // running status text leaves out.
    status_.Finish();
    EXPECT_EQ(controls_.Message, "");
    ASSERT_FALSE(messages_.Lines.empty());
    EXPECT_TRUE(std::regex_match(
        messages_.Lines.back(),
        std::regex(R"(10 records,    Elapsed: \d\d:\d\d:\d\d\.\d{3}\.    From Table: items,    To Collection: people\.    )")))
        << messages_.Lines.back();
}

TEST_F(ProgressConvertOutputerTest, EndWithErrorsPointsToTheLog) {
    Refreshes(10, 10);
    status_.Errors = 2;
    status_.LastError = "Write Data Error";
    status_.LimitText = "Maxinum error count (1) exceeded. ";
    status_.FireError();
    status_.Finish();
    // The limit text is joined to the hint about the log, while the error itself goes to the list
    // ahead of the closing summary.
    EXPECT_EQ(controls_.Message, "Error, please see log.    Maxinum error count (1) exceeded. ");
    EXPECT_EQ(messages_.Lines.front(), "Write Data Error");
    EXPECT_NE(messages_.Lines.back().find("2 rows can not convert."), std::string::npos);
}

TEST_F(ProgressConvertOutputerTest, ARunningTextTakesTheRateOnEveryRefresh) {
    // Step 10 gives one refresh in 15 rows, at row 10, which is enough to show whether the message
    // is touched.
    Refreshes(200, 15);
    EXPECT_EQ(controls_.Message, "") << "no running text: the message is left alone";
    outputer_.SetRunningText("Converting...");
    Refreshes(200, 15);
    EXPECT_TRUE(std::regex_match(controls_.Message, std::regex(R"(Converting\.\.\.    [1-9]\d* rows/s)")))
        << controls_.Message;
}

TEST_F(ProgressConvertOutputerTest, TheEndMessageIsKeptUntilCleared) {
    Refreshes(10, 10);
    // No error is counted here, so the end message is the limit text alone, without the hint about
    // the log.
    status_.LimitText = "Maxinum error count (1) exceeded. ";
    status_.Finish();
    EXPECT_EQ(outputer_.EndMessage(), "Maxinum error count (1) exceeded. ");
    outputer_.Clear();
    EXPECT_EQ(outputer_.EndMessage(), "");
}

/// A grid of source, status, rows and destination columns.
class RecordingGrid : public TBatchGrid {
public:
    std::map<std::pair<int, int>, std::string> Cells;
    std::vector<std::string> ListItems;
    int Rows = 0;

    int RowCount() const override { return Rows; }
    std::string CellText(int column, int row) const override {
        auto found = Cells.find({column, row});
        // A cell never written reads as empty, the same as a cleared one.
        return found == Cells.end() ? "" : found->second;
    }
    void SetCellText(int column, int row, const std::string& text) override {
        Cells[{column, row}] = text;
    }
    bool IsListColumn(int column) const override { return column == 3; }
    void AddListItem(int, const std::string& item) override {
        // An item already in the list is not added again, so ListItems shows the distinct names in
        // the order they came.
        if (std::find(ListItems.begin(), ListItems.end(), item) == ListItems.end()) {
            ListItems.push_back(item);
        }
    }
};

TEST(GridBatchOutputerTest, ItemResultsGoToTheRowOfTheirSource) {
    RecordingGrid grid;
    grid.Rows = 3;
    // Two names differ only in case, with the inexact one first, so a search that stopped at the
    // first match ignoring case would pick row 0 for "orders".
    grid.Cells = {{{0, 0}, "Orders"}, {{0, 1}, "customers"}, {{0, 2}, "orders"}};
    // After the grid come the columns for source, status, row count and destination.
    TGridBatchOutputer outputer(grid, 0, 1, 2, 3);
    outputer.BeginBatch();

    outputer.SetSourceName("orders");
    EXPECT_EQ(outputer.Row(), 2) << "an exact match wins over one ignoring case";
    outputer.SetItemStatus("Success");
    outputer.SetItemRows(42);
    outputer.SetDestName("orders_2024");
    EXPECT_EQ(grid.CellText(1, 2), "Success");
    EXPECT_EQ(grid.CellText(2, 2), "42");
    EXPECT_EQ(grid.CellText(3, 2), "orders_2024");
    EXPECT_EQ(grid.ListItems, (std::vector<std::string>{"orders_2024"}));

    // No cell has this spelling, so the match ignoring case is used and finds row 1.
    outputer.SetSourceName("CUSTOMERS");
    EXPECT_EQ(outputer.Row(), 1);
    auto before = grid.Cells;
    outputer.SetSourceName("nowhere");
    outputer.SetItemStatus("Failed");
    EXPECT_EQ(grid.Cells, before) << "an unknown item changes nothing";

    // A new batch blanks the status and the row count left by the one before, so old results are
    // not taken for new ones.
    outputer.BeginBatch();
    EXPECT_EQ(grid.CellText(1, 2), "");
    EXPECT_EQ(grid.CellText(2, 2), "");
}

TEST(GridBatchOutputerTest, StatusColours) {
    using Rgb = TGridBatchOutputer::Rgb;
    EXPECT_EQ(TGridBatchOutputer::StatusColor("Failed"), (Rgb{255, 0, 0}));
    EXPECT_EQ(TGridBatchOutputer::StatusColor("Partly"), (Rgb{128, 0, 128}));
    EXPECT_EQ(TGridBatchOutputer::StatusColor("Success"), (Rgb{0, 128, 0}));
    // A row without a status yet has its own colour, distinct from the three results.
    EXPECT_EQ(TGridBatchOutputer::StatusColor(""), (Rgb{128, 128, 0}));
}

TEST(ProgressBatchOutputerTest, CountsItemsThatDidNotFail) {
    RecordingControls controls;
    TProgressBatchOutputer outputer;
    outputer.Monitor().Setup(&controls);
    outputer.BeginBatch();
    outputer.SetItemCount(3);
    for (const char* status : {"Success", "Failed", "Partly"}) {
        outputer.SetSourceName("t");
        outputer.SetItemStatus(status);
        outputer.SetDestName("c");
    }
    // "Success" and "Partly" count as done and "Failed" does not, so 2 of the 3 items move the
    // bar.
    EXPECT_EQ(outputer.DoneCount(), 2);
    EXPECT_EQ(controls.Position, 2);
    outputer.SetTotalRecords(99);
    EXPECT_NE(controls.Status.find("    Total Records: 99"), std::string::npos) << controls.Status;
}

}  // namespace
}  // namespace stilbrook
