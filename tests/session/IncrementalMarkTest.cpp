#include <gtest/gtest.h>

#include <fstream>

#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "session/IncrementalMark.h"
#include "session/MergeOptions.h"
#include "support/TempDir.h"

namespace stilbrook {
namespace {

using TKind = TIncrementalMark::TKind;

TEST(IncrementalMarkTest, ValuesBecomeTheirCanonicalTextAndLiteral) {
    struct Case {
        TKind kind;
        std::string text;
        std::string canonical;
        std::string literal;
    };
    const Case cases[] = {
        {TKind::RowVersion, "00000000000007D1", "0x00000000000007D1", "0x00000000000007D1"},
        {TKind::RowVersion, "0x7d1", "0x00000000000007D1", "0x00000000000007D1"},
        {TKind::RowVersion, "FFFFFFFFFFFFFFFF", "0xFFFFFFFFFFFFFFFF", "0xFFFFFFFFFFFFFFFF"},
        {TKind::DateTime, "2024-05-01T10:00:00.123", "2024-05-01T10:00:00.1230000",
         "CAST('2024-05-01T10:00:00.1230000' AS datetime2(7))"},
        {TKind::DateTime, "2024-02-29 23:59:59.1234567", "2024-02-29T23:59:59.1234567",
         "CAST('2024-02-29T23:59:59.1234567' AS datetime2(7))"},
        {TKind::DateTime, "0001-01-01T00:00:00", "0001-01-01T00:00:00.0000000",
         "CAST('0001-01-01T00:00:00.0000000' AS datetime2(7))"},
        {TKind::Integer, "-12", "-12", "-12"},
        {TKind::Integer, "9223372036854775807", "9223372036854775807", "9223372036854775807"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TIncrementalMark mark = TIncrementalMark::FromText(c.kind, c.text);
        EXPECT_EQ(mark.Text(), c.canonical);
        EXPECT_EQ(mark.Literal(), c.literal);
        EXPECT_EQ(TIncrementalMark::FromText(c.kind, mark.Text()).Text(), c.canonical) << "reads back";
    }
}

TEST(IncrementalMarkTest, TextThatIsNoValueOfItsKindNeverReachesAStatement) {
    const std::pair<TKind, std::string> cases[] = {
        {TKind::RowVersion, ""},
        {TKind::RowVersion, "0x"},
        {TKind::RowVersion, "10000000000000000"},  // 17 digits
        {TKind::RowVersion, "0x12; drop table t"},
        {TKind::DateTime, "2024-02-30T00:00:00"},
        {TKind::DateTime, "2024-05-01T24:00:00"},
        {TKind::DateTime, "2024-05-01T10:00:00.12345678"},
        {TKind::DateTime, "2024-05-01T10:00:00' or 1=1 --"},
        {TKind::Integer, "12 or 1=1"},
        {TKind::Integer, "9223372036854775808"},
        {TKind::Integer, "1.5"},
    };
    for (const auto& [kind, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(TIncrementalMark::FromText(kind, text), EStilbrook);
    }
}

TEST(IncrementalMarkTest, TheBoundsMoveByExactlyWhatIsAsked) {
    EXPECT_EQ(TIncrementalMark::FromText(TKind::RowVersion, "0x0000000000000A00").Before().Text(),
              "0x00000000000009FF");
    EXPECT_EQ(TIncrementalMark::FromText(TKind::RowVersion, "0").Before().Text(), "0x0000000000000000");
    EXPECT_EQ(TIncrementalMark::FromText(TKind::DateTime, "2024-03-01T00:00:30.5").SecondsEarlier(3600).Text(),
              "2024-02-29T23:00:30.5000000");
    EXPECT_EQ(TIncrementalMark::FromText(TKind::DateTime, "2025-01-01T00:00:00").SecondsEarlier(1).Text(),
              "2024-12-31T23:59:59.0000000");
    EXPECT_EQ(TIncrementalMark::FromText(TKind::DateTime, "0001-01-01T00:00:10").SecondsEarlier(60).Text(),
              "0001-01-01T00:00:00.0000000");
}

TEST(IncrementalMarkTest, MarksCompareByTheirValues) {
    auto mark = [](TKind kind, const char* text) { return TIncrementalMark::FromText(kind, text); };
    EXPECT_TRUE(mark(TKind::Integer, "-12").Below(mark(TKind::Integer, "3")));
    EXPECT_TRUE(mark(TKind::Integer, "9").Below(mark(TKind::Integer, "10")));
    EXPECT_FALSE(mark(TKind::Integer, "10").Below(mark(TKind::Integer, "10")));
    EXPECT_TRUE(mark(TKind::RowVersion, "0xFF").Below(mark(TKind::RowVersion, "0x100")));
    EXPECT_TRUE(mark(TKind::DateTime, "0999-12-31T00:00:00").Below(mark(TKind::DateTime, "2024-01-01T00:00:00")));
    EXPECT_TRUE(mark(TKind::DateTime, "2024-01-01T00:00:00.1").Below(mark(TKind::DateTime, "2024-01-01T00:00:00.2")));
    EXPECT_FALSE(mark(TKind::DateTime, "2025-01-01T00:00:00").Below(mark(TKind::DateTime, "2024-12-31T23:59:59")));
}

TEST(IncrementalMarkTest, OnlyColumnsThatRiseAreTaken) {
    EXPECT_EQ(TIncrementalMark::KindOfType("rv", "timestamp"), TKind::RowVersion);
    EXPECT_EQ(TIncrementalMark::KindOfType("rv", "ROWVERSION"), TKind::RowVersion);
    EXPECT_EQ(TIncrementalMark::KindOfType("at", "datetime2"), TKind::DateTime);
    EXPECT_EQ(TIncrementalMark::KindOfType("at", "smalldatetime"), TKind::DateTime);
    EXPECT_EQ(TIncrementalMark::KindOfType("n", "bigint"), TKind::Integer);
    for (const char* type : {"nvarchar", "float", "uniqueidentifier", "datetimeoffset", ""}) {
        SCOPED_TRACE(type);
        EXPECT_THROW(TIncrementalMark::KindOfType("c", type), EStilbrook);
    }
}

TEST(MergeOptionsTest, ASessionKeepsWhatItSetAndRefusesWhatItCannotMean) {
    test::TempDir dir;
    std::string path = dir.File("s.uld");
    TMergeOptions options;
    options.KeyFields = {"a", "b"};
    options.IdFromKey = false;
    options.IncrementalColumn = "rv";
    options.IncrementalOverlapSeconds = 30;
    options.SyncDeletes = true;
    options.MaxDeletePercent = 25;
    {
        TIniFile ini(path);
        options.SaveTo(ini, "Convert");
        ini.UpdateFile();
    }
    TMergeOptions loaded;
    loaded.LoadFrom(TIniFile(path), "Convert");
    EXPECT_TRUE(loaded.Equals(options));

    TMergeOptions defaults;
    {
        std::ofstream(path, std::ios::trunc) << "[Convert]\n";
        TIniFile ini(path);
        defaults.SaveTo(ini, "Convert");
        ini.UpdateFile();
    }
    loaded.LoadFrom(TIniFile(path), "Convert");
    EXPECT_TRUE(loaded.Equals(TMergeOptions()));
    EXPECT_TRUE(loaded.IdFromKey);
    EXPECT_EQ(loaded.MaxDeletePercent, 10);

    for (const char* line : {"IdFrom=Row", "SyncDeletes=yes", "MaxDeletePercent=101", "MaxDeletePercent=ten",
                             "IncrementalOverlapSeconds=-1"}) {
        SCOPED_TRACE(line);
        std::ofstream(path, std::ios::trunc) << "[Convert]\n" << line << "\n";
        EXPECT_THROW(loaded.LoadFrom(TIniFile(path), "Convert"), EStilbrook);
    }
}

}  // namespace
}  // namespace stilbrook
