#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "embed/EmbedKey.h"

namespace stilbrook {
namespace {

struct Case {
    const char* Type;
    std::optional<std::string> Lower;
    std::optional<std::string> Higher;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.Type << ": " << c.Lower.value_or("NULL") << " < " << c.Higher.value_or("NULL");
}

class EmbedKeyOrderTest : public ::testing::TestWithParam<Case> {};

// The merge of two streams must see their keys in the order SQL Server
// sent them: numbers by value, text by code point as the binary collation
// orders it, NULL first.
TEST_P(EmbedKeyOrderTest, ComparesAsTheServerOrders) {
    const Case& c = GetParam();
    TEmbedKey key("[e0].[k]", c.Type);
    auto view = [](const std::optional<std::string>& text) {
        return text ? std::optional<std::string_view>(*text) : std::nullopt;
    };
    EXPECT_LT(key.Compare(view(c.Lower), view(c.Higher)), 0);
    EXPECT_GT(key.Compare(view(c.Higher), view(c.Lower)), 0);
    EXPECT_EQ(key.Compare(view(c.Lower), view(c.Lower)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EmbedKeyOrderTest,
    ::testing::Values(Case{"int", "9", "10"}, Case{"bigint", "-12", "-3"}, Case{"int", std::nullopt, "-5"},
                      Case{"decimal(12,2)", "9.50", "10.00"}, Case{"decimal(12,2)", "-10.5", "-9.75"},
                      Case{"money", "0.0001", "0.001"}, Case{"numeric(38,0)", "99999999999999999999999999999",
                                                                 "100000000000000000000000000000"},
                      Case{"float", "1.5E+20", "2E+20"}, Case{"nvarchar(20)", "B", "a"},
                      Case{"varchar(10)", "ab", "abc"}, Case{"nchar(5)", "z", "\xC3\x84"},
                      // A supplementary character is a surrogate pair in UTF-16: it
                      // comes before U+E000 and above.
                      Case{"nvarchar(10)", "\xF0\x9F\x98\x80", "\xEE\x80\x80"},
                      Case{"uniqueidentifier", "0a4e1f4c-0000-0000-0000-000000000000",
                           "0B4E1F4C-0000-0000-0000-000000000000"},
                      Case{"datetime2(3)", "2024-01-02 03:04:05.006", "2024-01-02 03:04:05.007"},
                      Case{"date", "1999-12-31", "2000-01-01"}));

TEST(EmbedKeyTest, OrdersTextAndGuidsInAFormTheClientCanFollow) {
    EXPECT_EQ(TEmbedKey("[e1].[code]", "nvarchar(40)").Sql(),
              "convert(nvarchar(4000), [e1].[code]) collate Latin1_General_BIN2");
    EXPECT_EQ(TEmbedKey("[e1].[g]", "uniqueidentifier").Sql(), "convert(char(36), [e1].[g])");
    EXPECT_EQ(TEmbedKey("[e1].[id]", "int").Sql(), "[e1].[id]");
    EXPECT_EQ(TEmbedKey("[e1].[g]", "uniqueidentifier").Compare(std::string_view("ab-c"), std::string_view("AB-C")), 0);
    for (const char* type : {"xml", "sql_variant", "datetimeoffset(7)", "varbinary(16)", "geography"}) {
        EXPECT_THROW(TEmbedKey("[e1].[x]", type), std::exception) << type;
    }
}

}  // namespace
}  // namespace stilbrook
