#include <gtest/gtest.h>

#include <cstdio>

#include "app/TerminalProgress.h"

namespace stilbrook {
namespace {

TEST(TerminalProgressTest, TheLineSaysHowFarTheItemIsAndHowLongItHasLeft) {
    struct Case {
        std::int64_t rows;
        std::int64_t total;
        double seconds;
        std::string line;
    };
    const Case cases[] = {
        {12000, 30000, 0.5, "Table: dbo.Big: 12000 of 30000 rows (40%), 24000 rows/s, 1 s left"},
        {500, -1, 2, "Table: dbo.Big: 500 of ? rows, 250 rows/s"},
        {0, 100, 0, "Table: dbo.Big: 0 of 100 rows (0%)"},
        {1000, 1000000, 1, "Table: dbo.Big: 1000 of 1000000 rows (0%), 1000 rows/s, 16 min 39 s left"},
        {1, 10000001, 1, "Table: dbo.Big: 1 of 10000001 rows (0%), 1 rows/s, 2777 h 46 min left"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TTerminalProgress::Line("From Table: dbo.Big", c.rows, c.total, c.seconds), c.line);
    }
}

TEST(TerminalProgressTest, OnlyAPersonWatchingOrAskingGetsProgress) {
    EXPECT_EQ(TTerminalProgress::ModeFor("0"), TTerminalProgress::TMode::Off);
    EXPECT_EQ(TTerminalProgress::ModeFor("1"), TTerminalProgress::TMode::Plain);
    // The suite's standard error is a pipe or a file.
    EXPECT_EQ(TTerminalProgress::ModeFor(""), TTerminalProgress::TMode::Off);

    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    {
        TTerminalProgress off(TTerminalProgress::TMode::Off, out);
        for (int i = 0; i < 1000; ++i) off.Update("From Table: dbo.Big", i, 1000);
        off.Clear();
    }
    std::fclose(out);
    EXPECT_EQ(size, 0u) << text;
    std::free(text);
}

}  // namespace
}  // namespace stilbrook
