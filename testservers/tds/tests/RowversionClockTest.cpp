// The database-wide rowversion counter on its own: its byte form, the
// lowest value an open transaction holds, and the saved value a new clock
// over the same folder starts from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "RowversionClock.h"

namespace stilbrook::tds {
namespace {

namespace fs = std::filesystem;

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "rowversion-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

TEST(RowversionClock, BytesAreBigEndianSoTheyCompareByValue) {
    const struct {
        int64_t value;
        std::string bytes;
    } cases[] = {
        {2001, std::string("\0\0\0\0\0\0\x07\xD1", 8)},
        {255, std::string("\0\0\0\0\0\0\0\xFF", 8)},
        {256, std::string("\0\0\0\0\0\0\x01\0", 8)},
        {0x0102030405060708, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RowversionClock::Bytes(c.value), c.bytes) << c.value;
        EXPECT_EQ(RowversionClock::FromBytes(c.bytes), c.value) << c.value;
    }
    EXPECT_LT(RowversionClock::Bytes(255), RowversionClock::Bytes(256));
    EXPECT_EQ(RowversionClock::FromBytes(std::string("\x01\x02", 2)), 258) << "shorter input is a smaller number";
    EXPECT_EQ(RowversionClock::FromBytes(std::string("\xAA\xBB\0\0\0\0\0\0\x07\xD1", 10)), 2001) << "the last 8 bytes";
}

TEST(RowversionClock, MinActiveIsTheOldestOpenHoldersFirstValue) {
    ScratchFolder folder;
    RowversionClock clock(folder.Path() / RowversionClock::kFileName);
    int a = 0, b = 0;
    EXPECT_EQ(clock.Last(), RowversionClock::kNewDatabase);
    EXPECT_EQ(clock.MinActive(), 2001);
    EXPECT_EQ(clock.Next(&a), 2001);
    EXPECT_EQ(clock.Next(&b), 2002);
    EXPECT_EQ(clock.Next(&a), 2003);
    EXPECT_EQ(clock.MinActive(), 2001) << "a holds from its first value";
    clock.Release(&a);
    EXPECT_EQ(clock.MinActive(), 2002);
    clock.Release(&b);
    EXPECT_EQ(clock.MinActive(), 2004);
    EXPECT_EQ(clock.Next(&a), 2004) << "released values are never handed out again";
    clock.Release(&a);
}

TEST(RowversionClock, ANewClockStartsAfterTheSavedValueOrTheTablesHighest) {
    ScratchFolder folder;
    int holder = 0;
    {
        RowversionClock clock(folder.Path() / RowversionClock::kFileName);
        for (int i = 0; i < 300; ++i) clock.Next(&holder);
    }
    RowversionClock again(folder.Path() / RowversionClock::kFileName);
    EXPECT_EQ(again.Last(), 2300);
    EXPECT_TRUE(again.NeedsTableScan());
    again.RaiseTo(1500);
    EXPECT_FALSE(again.NeedsTableScan());
    EXPECT_EQ(again.Last(), 2300) << "a lower table value changes nothing";
    again.RaiseTo(5000);
    EXPECT_EQ(again.Next(&holder), 5001);
    EXPECT_EQ(RowversionClock(folder.Path() / RowversionClock::kFileName).Last(), 5001);
    // One clock per folder in the process, whatever the spelling of the path.
    EXPECT_EQ(RowversionClock::Of(folder.Path()), RowversionClock::Of(folder.Path() / "." / ""));
}

}  // namespace
}  // namespace stilbrook::tds
