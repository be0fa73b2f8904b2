#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Exceptions.h"
#include "tools/ResultRowStore.h"

namespace stilbrook {
namespace {

using TRow = TResultRowStore::TRow;

// A value that exercises the encoding: NULLs, empty texts, embedded zero
// bytes, long texts and whole values beside the text, all a function of
// row and column.
TResultRowStore::TCell Expected(std::size_t row, std::size_t column) {
    if (column == 0) return {std::to_string(row), false, row % 4 == 1 ? std::to_string(row) + ".0000001" : ""};
    if (column == 1) return {"", row % 3 == 0};
    if (column == 2) return {std::string("a\0b", 3) + std::to_string(row), false};
    return {std::string(row % 500, 'x'), false};
}

TRow ExpectedRow(std::size_t row) {
    TRow cells;
    for (std::size_t column = 0; column < 4; ++column) cells.push_back(Expected(row, column));
    return cells;
}

void ExpectRow(TResultRowStore& store, std::size_t row) {
    const TRow& cells = store.Row(row);
    ASSERT_EQ(cells.size(), 4u);
    for (std::size_t column = 0; column < 4; ++column) {
        TResultRowStore::TCell want = Expected(row, column);
        EXPECT_EQ(cells[column].Null, want.Null) << "row " << row << " column " << column;
        EXPECT_EQ(cells[column].Exact, want.Exact) << "row " << row << " column " << column;
        if (!want.Null) {
            EXPECT_EQ(cells[column].Text, want.Text) << "row " << row << " column " << column;
        }
    }
}

TEST(ResultRowStoreTest, RowsComeBackExactlyInAnyOrderOnceSpilled) {
    TResultRowStore store(4, 16, 2);
    for (std::size_t row = 0; row < 1000; ++row) store.Append(ExpectedRow(row));
    ASSERT_EQ(store.RowCount(), 1000u);
    EXPECT_GT(store.SpilledBytes(), 0u);
    // Forward, backward and jumping: far more blocks than the two cached.
    for (std::size_t row = 0; row < 1000; row += 7) ExpectRow(store, row);
    for (std::size_t row = 1000; row-- > 0;) ExpectRow(store, row);
    for (std::size_t row : {999u, 0u, 512u, 17u, 998u, 1u}) ExpectRow(store, row);
}

TEST(ResultRowStoreTest, ASmallResultNeverTouchesTheDisk) {
    TResultRowStore store(4, 256, 8, "/nonexistent-folder");
    for (std::size_t row = 0; row < 256; ++row) store.Append(ExpectedRow(row));
    EXPECT_EQ(store.SpilledBytes(), 0u);
    ExpectRow(store, 255);
    EXPECT_THROW(store.Row(256), EStilbrook);
}

TEST(ResultRowStoreTest, AFolderThatCannotHoldTheRowsIsNamedAndTheRowsReadStay) {
    TResultRowStore store(4, 4, 2, "/nonexistent-folder");
    for (std::size_t row = 0; row < 4; ++row) store.Append(ExpectedRow(row));
    try {
        store.Append(ExpectedRow(4));
        FAIL() << "a fifth row needs the folder";
    } catch (const EInOutError& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent-folder"), std::string::npos) << error.what();
    }
    EXPECT_EQ(store.RowCount(), 4u);
    for (std::size_t row = 0; row < 4; ++row) ExpectRow(store, row);
}

// A file-size limit makes the disk "full" for this process only.
TEST(ResultRowStoreTest, AFullDiskRaisesAndKeepsEveryRowAlreadyStored) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    TResultRowStore store(4, 64, 2);
    std::size_t stored = 0;
    try {
        for (; stored < 100000; ++stored) store.Append(ExpectedRow(stored));
    } catch (const EInOutError& error) {
        EXPECT_NE(std::string(error.what()).find("Cannot keep the rows read in"), std::string::npos) << error.what();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_LT(stored, 100000u) << "the limit should have stopped the store";
    EXPECT_EQ(store.RowCount(), stored);
    for (std::size_t row = 0; row < stored; row += 13) ExpectRow(store, row);
    ExpectRow(store, stored - 1);
}

}  // namespace
}  // namespace stilbrook
