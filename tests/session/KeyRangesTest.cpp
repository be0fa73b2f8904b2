#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "session/KeyRanges.h"

namespace stilbrook {
namespace {

TEST(KeyRangesTest, EveryRowFallsInExactlyOneRange) {
    struct Case {
        const char* Type;
        std::vector<std::string> Bounds;
        std::vector<std::string> Conditions;
    };
    const std::vector<Case> cases = {
        {"int", {"250", "500", "750"},
         {"([id] <= 250 or [id] is null)", "[id] > 250 and [id] <= 500", "[id] > 500 and [id] <= 750", "[id] > 750"}},
        {"nvarchar", {"O'Brien"}, {"([id] <= N'O''Brien' or [id] is null)", "[id] > N'O''Brien'"}},
        {"datetime2", {"2026-01-01 00:00:00.0000000", "2026-01-01 00:00:00.0000000"},
         {"([id] <= N'2026-01-01 00:00:00.0000000' or [id] is null)",
          "[id] > N'2026-01-01 00:00:00.0000000' and [id] <= N'2026-01-01 00:00:00.0000000'",
          "[id] > N'2026-01-01 00:00:00.0000000'"}},
        // The source had no rows when the ranges were drawn.
        {"int", {}, {"1 = 1", "1 = 0", "1 = 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        TKeyRanges ranges("id", c.Type);
        for (std::size_t k = 1; k <= c.Conditions.size(); ++k) {
            EXPECT_EQ(ranges.Condition(c.Bounds, static_cast<int>(k)), c.Conditions[k - 1]) << k;
        }
    }
}

TEST(KeyRangesTest, ABoundThatIsNoValueOfItsKindNeverReachesSql) {
    TKeyRanges ranges("id", "bigint");
    EXPECT_THROW(ranges.Condition({"1; drop table dbo.Items"}, 1), EStilbrook);
    EXPECT_THROW(ranges.Condition({"250"}, 3), EStilbrook);
    EXPECT_EQ(TKeyRanges("na]me", "int").Condition({"-5"}, 2), "[na]]me] > -5");
}

TEST(KeyRangesTest, TheLogNamesEachRangeByItsBounds) {
    TKeyRanges ranges("id", "int");
    std::vector<std::string> bounds{"250", "500"};
    EXPECT_EQ(ranges.Text(bounds, 1), "id <= 250 or NULL");
    EXPECT_EQ(ranges.Text(bounds, 2), "id > 250 and id <= 500");
    EXPECT_EQ(ranges.Text(bounds, 3), "id > 500");
    EXPECT_EQ(ranges.Text({}, 1), "every row");
    EXPECT_EQ(ranges.Text({}, 2), "no row");
}

}  // namespace
}  // namespace stilbrook
