#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TdsServerFixture.h"
#include "sqlserver/MsSqlDBHelper.h"
#include "sqlserver/UniQuery.h"

namespace stilbrook {
namespace {

struct NameCase {
    const char* name;
    const char* quoted;
};

TEST(MsSqlDBHelperTest, QuoteNameBracketsAndDoublesClosingBrackets) {
    const std::vector<NameCase> cases = {
        {"Orders", "[Orders]"},
        {"Order Details", "[Order Details]"},
        {"a]b", "[a]]b]"},                    // "]" cannot end the name early
        {"[Orders]", "[Orders]"},             // already one bracketed name
        {"[a]]b]", "[a]]b]"},
        {"x];drop table t;--", "[x]];drop table t;--]"},
        {"[a]b", "[[a]]b]"},                  // holds "[" but is not a bracketed name
        {"", "[]"},
    };
    TMsSqlDBHelper helper;
    for (const auto& c : cases) EXPECT_EQ(helper.QuoteName(c.name), c.quoted) << c.name;
}

TEST(MsSqlDBHelperTest, QualifiedNamesAndColumnLists) {
    TMsSqlDBHelper helper;
    EXPECT_EQ(helper.QualifiedName("dbo", "Order Details"), "[dbo].[Order Details]");
    EXPECT_EQ(helper.QualifiedName(" dbo ", " Orders "), "[dbo].[Orders]");
    EXPECT_EQ(helper.QualifiedName("", "Orders"), "[Orders]");
    EXPECT_EQ(helper.QualifiedName("   ", "Orders"), "[Orders]");
    EXPECT_EQ(helper.ColumnList({"id", "first name", "a]b"}), "[id],[first name],[a]]b]");
}

TEST(MsSqlDBHelperTest, StringsTopStatementsAndFixedTexts) {
    TMsSqlDBHelper helper;
    EXPECT_EQ(helper.QuoteString("O'Brien"), "O''Brien");
    EXPECT_EQ(helper.QuoteString("''"), "''''");
    EXPECT_EQ(helper.GetTopSql("select a from t", 50), "select top 50 a from t");
    EXPECT_EQ(helper.GetTopSql("select * from [dbo].[Orders]", 10), "select top 10 * from [dbo].[Orders]");
    // Whatever precedes the first "select" is dropped.
    EXPECT_EQ(helper.GetTopSql("-- preview\nselect x from y", 5), "select top 5 x from y");
    EXPECT_EQ(helper.GetTestSql(), "select getdate()");
    EXPECT_EQ(helper.GetBlobTypesText(), "IMAGE, VARBINARY(MAX)");
    EXPECT_EQ(helper.GetClobTypesText(), "[N]TEXT, [N]VARCHAR(MAX)");
    EXPECT_EQ(helper.GetRowsPerStatement(), 100);
    EXPECT_EQ(helper.GetDateParamText("datetime", "d"), "convert(datetime,:d)");
    EXPECT_EQ(helper.GetStringToDateFunction(), "");
    EXPECT_EQ(TDBHelper().QuoteName("a]b"), "a]b");
}

class MsSqlDBHelperServerTest : public test::TdsServerFixture {};

TEST_F(MsSqlDBHelperServerTest, ATableNamedWithAClosingBracketIsReadThroughItsQuotedName) {
    TMsSqlDBHelper helper;
    Run("create table " + helper.QualifiedName("dbo", "a]b") + " (v int)\nGO\ninsert into " +
        helper.QualifiedName("dbo", "a]b") + " values (7)");
    TUniQuery query(Db());
    query.SQL = "select * from " + helper.QualifiedName("dbo", "a]b");
    query.Open();
    EXPECT_EQ(query.AsText(0), "7");
}

}  // namespace
}  // namespace stilbrook
