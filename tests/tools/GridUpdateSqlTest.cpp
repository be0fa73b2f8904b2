#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "sqlserver/MsSqlDBHelper.h"
#include "tools/GridUpdateSql.h"

namespace stilbrook {
namespace {

using TCell = TResultRowStore::TCell;
using TRow = TResultRowStore::TRow;

TCell V(const std::string& text) { return TCell{text, false}; }
const TCell kNull{{}, true};

class GridUpdateSqlTest : public ::testing::Test {
protected:
    TMsSqlDBHelper helper_;
    TGridUpdateSql sql_{helper_,
                        "[dbo].[items]",
                        {{"id", TColumnKind::Integer, true},
                         {"my name", TColumnKind::Text, false},
                         {"price", TColumnKind::Decimal, false},
                         {"pic", TColumnKind::Binary, false}},
                        ','};
};

TEST_F(GridUpdateSqlTest, AnUpdateSetsTheChangedColumnsKeyedOnThePrimaryKey) {
    TRow read{V("7"), V("old"), V("1,5"), kNull};
    EXPECT_EQ(sql_.Update(read, TRow{V("7"), V("it's"), kNull, V("0aff")}),
              "UPDATE [dbo].[items] SET [my name] = N'it''s', [price] = NULL, [pic] = 0x0aff WHERE [id] = N'7'");
    EXPECT_EQ(sql_.Update(read, TRow{V("8"), V("old"), V("2,25"), kNull}),
              "UPDATE [dbo].[items] SET [id] = N'8', [price] = N'2.25' WHERE [id] = N'7'")
        << "a changed key is found by its old value; the decimal comma becomes a point";
    EXPECT_EQ(sql_.Update(read, read), "") << "nothing changed, nothing to write";
}

TEST_F(GridUpdateSqlTest, AnInsertGivesTheColumnsWithAValueAndADeleteIsKeyed) {
    EXPECT_EQ(sql_.Insert(TRow{V("9"), V("'); drop table x; --"), kNull, kNull}),
              "INSERT INTO [dbo].[items] ([id], [my name]) VALUES (N'9', N'''); drop table x; --')");
    EXPECT_EQ(sql_.Insert(TRow{kNull, kNull, kNull, kNull}), "INSERT INTO [dbo].[items] DEFAULT VALUES");
    EXPECT_EQ(sql_.Delete(TRow{V("3"), V("x"), kNull, kNull}), "DELETE FROM [dbo].[items] WHERE [id] = N'3'");
}

TEST_F(GridUpdateSqlTest, ABinaryValueMustBeHexadecimal) {
    EXPECT_EQ(sql_.Literal(V("0x0A1B"), TColumnKind::Binary), "0x0A1B");
    EXPECT_THROW(sql_.Literal(V("0A1"), TColumnKind::Binary), EStilbrook);
    EXPECT_THROW(sql_.Literal(V("0x00; drop table x"), TColumnKind::Binary), EStilbrook);
}

}  // namespace
}  // namespace stilbrook
