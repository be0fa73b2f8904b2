/*
 * Checks two readers that wrap another reader: one narrows it to a window of rows, the other picks
 * and reorders its columns. Both are put over a small reader that makes its values from the record
 * index, so a value read through a wrapper tells which source row it came from. The last test
 * stacks the window on the column reader, to show that NULLs pass through both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/PartColumnDataReader.h"
#include "engine/PartRowDataReader.h"
#include "platform/Exceptions.h"

namespace stilbrook {
namespace {

/// Rows "r1".."rN" in column "c"; column "d" is empty, NULL on even rows
/// and the empty text ('') on odd ones.
class CountingReader : public TDataReader {
public:
    // Rows are made on demand and not stored, so a reader of billions of rows costs nothing.
    explicit CountingReader(std::int64_t rows) : rows_(rows) {}
    void Open() override { SetRecordIndex(1); }
    void Close() override {}
    void GotoIndex(std::int64_t index) override { SetRecordIndex(index); }
    // Asks whether the current row exists, not whether one follows it: with 3 rows it is true at
    // index 3 and false at index 4. Loops therefore test HasNext before they read and call Next
    // afterwards.
    bool HasNext() override { return GetRecordIndex() <= rows_; }
    void Next() override { SetRecordIndex(GetRecordIndex() + 1); }
    std::string GetColumnName(int index) const override { return index == 0 ? "c" : "d"; }
    // The view points into value_, so it holds only until the next GetValue call on this reader; a
    // caller that needs the text longer must copy it.
    std::string_view GetValue(int index) override {
        value_ = index == 0 ? "r" + std::to_string(GetRecordIndex()) : "";
        return value_;
    }
    bool IsNull(int index) override { return index == 1 && GetRecordIndex() % 2 == 0; }
    std::int64_t GetTotalRows() const override { return rows_; }
    int GetColumnCount() const override { return 2; }
    std::string GetDescription() const override { return "counting"; }
    std::string GetBadFileName() const override { return "counting_bad.csv"; }

private:
    std::int64_t rows_;
    std::string value_;
};

TEST(PartRowDataReaderTest, TotalIsTheWindowOfTheInnerRows) {
    struct Case {
        std::int64_t rows, skip, limit, total;
    };
    // The total is what the skip leaves, capped by the limit: 100 rows less 95 leave 5 of the 50
    // asked for. A skip past the end gives 0 and not -20, and the last case needs 64-bit counts.
    const Case cases[] = {{100, 10, 50, 50}, {100, 95, 50, 5}, {100, 120, 50, 0}, {100, 0, 0, 0},
                          {5000000000LL, 10, 4000000000LL, 4000000000LL}};
    for (const auto& c : cases) {
        CountingReader inner(c.rows);
        // The window takes the number of its first row, counted from 1, so skipping 10 rows means
        // starting at row 11.
        TPartRowDataReader window(inner, c.skip + 1, c.limit);
        EXPECT_EQ(window.GetTotalRows(), c.total) << c.rows << " " << c.skip << " " << c.limit;
    }
}

TEST(PartRowDataReaderTest, RecordIndexCountsFromTheFirstRowOfTheWindow) {
    CountingReader inner(100);
    TPartRowDataReader window(inner, 11, 5);
    window.Open();
    window.GotoIndex(1);
    EXPECT_EQ(inner.GetRecordIndex(), 11);
    EXPECT_EQ(window.GetRecordIndex(), 1);
    EXPECT_EQ(window.GetValue(0), "r11");
    window.Next();
    EXPECT_EQ(window.GetRecordIndex(), 2);
    EXPECT_EQ(window.GetPositionText(), " Row 12") << "positions are those of the source";
}

TEST(PartColumnDataReaderTest, MapsColumnsAndGivesEmptyTextForMissingOnes) {
    CountingReader inner(3);
    // Each text is the index of an inner column, and "-1" stands for no source: column 0 is the
    // inner "d", column 1 has nothing behind it, column 2 is the inner "c".
    TPartColumnDataReader columns(inner, {"1", "-1", "0"});
    columns.Open();
    ASSERT_EQ(columns.GetColumnCount(), 3);
    EXPECT_EQ(columns.GetColumnName(0), "d");
    EXPECT_EQ(columns.GetColumnName(1), "");
    EXPECT_EQ(columns.GetValue(1), "");
    EXPECT_EQ(columns.FilteredValue(2), "r1");
    EXPECT_EQ(columns.GetTotalRows(), 3);
    EXPECT_NE(columns.GetInfoText().find("FilterDataReader class TPartColumnDataReader\r\n DataReader class"),
              std::string::npos)
        << columns.GetInfoText();
    // A text that is no number is refused by the constructor, before a row is read.
    EXPECT_THROW(TPartColumnDataReader(inner, {"x"}), EStilbrook);
}

TEST(PartColumnDataReaderTest, EachColumnIsNullAsItsInnerColumnIsAndAColumnWithoutSourceAlways) {
    CountingReader inner(4);
    TPartColumnDataReader columns(inner, {"1", "-1", "0"});
    TPartRowDataReader window(columns, 2, 2);
    window.Open();
    window.GotoIndex(1);
    std::vector<std::vector<bool>> nulls;
    // The loop also shows where the window ends: it gives two rows although the inner reader has
    // four.
    for (; window.HasNext(); window.Next()) nulls.push_back({window.IsNull(0), window.IsNull(1), window.IsNull(2)});
    // Source rows 2 and 3: "d" NULL, then '' (empty text that is no NULL).
    EXPECT_EQ(nulls, (std::vector<std::vector<bool>>{{true, true, false}, {false, true, false}}));
}

}  // namespace
}  // namespace stilbrook
