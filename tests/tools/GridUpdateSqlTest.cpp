#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "sqlserver/MsSqlDBHelper.h"
#include "tools/GridUpdateSql.h"

namespace stilbrook {

// A value shows in a failure as its literal.
void PrintTo(const TQueryParam& param, std::ostream* out) { *out << param.Shown(); }

namespace {

using TCell = TResultRowStore::TCell;
using TRow = TResultRowStore::TRow;
using TParams = std::vector<TQueryParam>;
using Type = TQueryParam::Type;

TCell V(const std::string& text) { return TCell{text, false}; }
const TCell kNull{{}, true};

TQueryParam T(const std::string& text) { return TQueryParam::Text(text); }
TQueryParam I(std::int64_t value) { return TQueryParam::Integer(value); }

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
    TGridStatement update = sql_.Update(read, TRow{V("7"), V("it's"), kNull, V("0aff")});
    EXPECT_EQ(update.Sql, "UPDATE [dbo].[items] SET [my name] = ?, [price] = ?, [pic] = ? WHERE [id] = ?");
    EXPECT_EQ(update.Params, (TParams{T("it's"), TQueryParam::Null(), TQueryParam::Binary("\x0a\xff"), I(7)}));
    EXPECT_EQ(update.Shown,
              "UPDATE [dbo].[items] SET [my name] = N'it''s', [price] = NULL, [pic] = 0x0AFF WHERE [id] = 7");
    EXPECT_TRUE(update.Keyed());

    update = sql_.Update(read, TRow{V("8"), V("old"), V("2,25"), kNull});
    EXPECT_EQ(update.Sql, "UPDATE [dbo].[items] SET [id] = ?, [price] = ? WHERE [id] = ?");
    EXPECT_EQ(update.Params, (TParams{I(8), T("2.25"), I(7)}))
        << "a changed key is found by its old value; the decimal comma becomes a point";
    EXPECT_TRUE(sql_.Update(read, read).Empty()) << "nothing changed, nothing to write";
}

TEST_F(GridUpdateSqlTest, AnInsertGivesTheColumnsWithAValueAndADeleteIsKeyed) {
    TGridStatement insert = sql_.Insert(TRow{V("9"), V("'); drop table x; --"), kNull, kNull});
    EXPECT_EQ(insert.Sql, "INSERT INTO [dbo].[items] ([id], [my name]) VALUES (?, ?)");
    EXPECT_EQ(insert.Params, (TParams{I(9), T("'); drop table x; --")})) << "the value is bound, never run";
    EXPECT_EQ(insert.Shown, "INSERT INTO [dbo].[items] ([id], [my name]) VALUES (9, N'''); drop table x; --')");
    EXPECT_FALSE(insert.Keyed());

    insert = sql_.Insert(TRow{kNull, kNull, kNull, kNull});
    EXPECT_EQ(insert.Sql, "INSERT INTO [dbo].[items] DEFAULT VALUES");
    EXPECT_TRUE(insert.Params.empty());

    TGridStatement erase = sql_.Delete(TRow{V("3"), V("x"), kNull, kNull});
    EXPECT_EQ(erase.Sql, "DELETE FROM [dbo].[items] WHERE [id] = ?");
    EXPECT_EQ(erase.Params, TParams{I(3)});
    EXPECT_EQ(erase.Shown, "DELETE FROM [dbo].[items] WHERE [id] = 3");
    EXPECT_TRUE(erase.Keyed());
}

TEST_F(GridUpdateSqlTest, ABinaryValueMustBeHexadecimal) {
    EXPECT_EQ(sql_.Value(V("0x0A1B"), 3), TQueryParam::Binary("\x0a\x1b"));
    EXPECT_EQ(sql_.Value(V("0x0A1B"), 3).Shown(), "0x0A1B");
    EXPECT_EQ(sql_.Value(V(""), 3), TQueryParam::Binary("")) << "an empty value is no bytes";
    EXPECT_THROW(sql_.Value(V("0A1"), 3), EStilbrook);
    EXPECT_THROW(sql_.Value(V("0x00; drop table x"), 3), EStilbrook);
    EXPECT_EQ(sql_.Value(kNull, 3), TQueryParam::Null(Type::Binary))
        << "a NULL for a binary column is a binary NULL: SQL Server converts no nvarchar to varbinary";
}

TEST_F(GridUpdateSqlTest, AKeyIsFoundByItsWholeValueAsRead) {
    TGridUpdateSql sql(helper_, "[dbo].[events]",
                       {{"at", TColumnKind::DateTime, true, "ftDateTime", "datetime2", 7},
                        {"tag", TColumnKind::Binary, true, "ftVarBytes", "varbinary", 0},
                        {"note", TColumnKind::Text, false, "ftWideString", "nvarchar", 0}});
    TCell at{"2024-02-29T13:14:15.123", false, "2024-02-29T13:14:15.1234567"};
    TRow read{at, V("00FF"), V("x")};
    TGridStatement update = sql.Update(read, TRow{at, V("00FF"), V("y")});
    EXPECT_EQ(update.Sql, "UPDATE [dbo].[events] SET [note] = ? WHERE [at] = ? AND [tag] = ?");
    EXPECT_EQ(update.Params, (TParams{T("y"), TQueryParam::Timestamp({2024, 2, 29, 13, 14, 15, 123456700}, 7),
                                      TQueryParam::Binary(std::string("\x00\xff", 2))}));
    EXPECT_EQ(update.Shown, "UPDATE [dbo].[events] SET [note] = N'y' WHERE [at] = '2024-02-29T13:14:15.1234567' AND "
                            "[tag] = 0x00FF");
    ASSERT_EQ(update.Params.size(), 3u);
    EXPECT_EQ(sql.Delete(read).Params, (TParams{update.Params[1], update.Params[2]}));

    TGridStatement moved = sql.Update(read, TRow{V("2024-03-01T00:00:00.5"), V("00FF"), V("x")});
    EXPECT_EQ(moved.Params[0], TQueryParam::Timestamp({2024, 3, 1, 0, 0, 0, 500000000}, 7)) << "the key as typed";
    EXPECT_EQ(moved.Params[1].AsTimestamp().Nanoseconds, 123456700u) << "found by the key as read";
}

TEST_F(GridUpdateSqlTest, ALegacyDatetimeKeyIsComparedAsADatetime) {
    TGridUpdateSql sql(helper_, "[dbo].[log]", {{"at", TColumnKind::DateTime, true, "ftDateTime", "datetime", 3}});
    TGridStatement erase = sql.Delete(TRow{V("2024-02-29T13:14:15.003")});
    EXPECT_EQ(erase.Sql, "DELETE FROM [dbo].[log] WHERE [at] = CAST(? AS datetime)");
    EXPECT_EQ(erase.Params, TParams{TQueryParam::Timestamp({2024, 2, 29, 13, 14, 15, 3000000}, 3)});
    EXPECT_EQ(erase.Shown, "DELETE FROM [dbo].[log] WHERE [at] = CAST('2024-02-29T13:14:15.003' AS datetime)");
}

TEST_F(GridUpdateSqlTest, AValueIsBoundAsItsColumnsTypeWhenItReadsAsOneAndAsTextElse) {
    struct Case {
        TGridUpdateSql::TColumn Column;
        TCell Cell;
        TQueryParam Want;
    };
    using K = TColumnKind;
    const TQueryTimestamp day{2024, 2, 29};
    const std::vector<Case> cases = {
        {{"c", K::Integer, false, "ftInteger"}, V("-12"), I(-12)},
        {{"c", K::Integer, false, "ftInteger"}, V("twelve"), T("twelve")},
        {{"c", K::Integer, false, "ftInteger"}, kNull, TQueryParam::Null(Type::Integer)},
        {{"c", K::Bit, false, "ftBoolean"}, V("true"), I(1)},
        {{"c", K::Bit, false, "ftBoolean"}, V("0"), I(0)},
        {{"c", K::Float, false, "ftFloat"}, V("1,5"), TQueryParam::Double(1.5)},
        {{"c", K::Float, false, "ftFloat"}, V("-1,25e+10"), TQueryParam::Double(-1.25e10)},
        {{"c", K::Float, false, "ftFloat"}, V("0,1"), TQueryParam::Double(0.1)},
        {{"c", K::Float, false, "ftSingle"}, V("0,1"), TQueryParam::Double(static_cast<double>(0.1f))},
        {{"c", K::Float, false, "ftFloat"}, V("lots"), T("lots")},
        {{"c", K::Decimal, false, "ftBCD"}, V("-0,001"), T("-0.001")},
        {{"c", K::DateTime, false, "ftDate", "date"}, V("2024-02-29"), TQueryParam::Date(day)},
        {{"c", K::DateTime, false, "ftDateTime", "datetime2", 3}, V("2024-02-29T13:14:15.125"),
         TQueryParam::Timestamp({2024, 2, 29, 13, 14, 15, 125000000}, 3)},
        {{"c", K::DateTime, false, "ftDateTime", "datetime2", 0}, V("2024-02-29 13:14"),
         TQueryParam::Timestamp({2024, 2, 29, 13, 14, 0, 0}, 0)},
        {{"c", K::DateTime, false, "ftDateTime", "datetime2", 7}, V("2023-02-29T00:00:00.000"),
         T("2023-02-29T00:00:00.000")},
        {{"c", K::DateTime, false, "ftDateTime", "datetime2", 7}, V("Feb 29 2024"), T("Feb 29 2024")},
        {{"c", K::DateTime, false, "ftDateTime", "datetime2", 7}, kNull, TQueryParam::Null(Type::Timestamp)},
        {{"c", K::DateTime, false, "ftTimeStampOffset", "datetimeoffset", 7},
         TCell{"2024-02-29T13:14:15.123+05:30", false, "2024-02-29T13:14:15.1234567+05:30"},
         T("2024-02-29 13:14:15.1234567 +05:30")},
        {{"c", K::DateTime, false, "ftTimeStampOffset", "datetimeoffset", 0}, V("1999-12-31T23:59:59.000-08:00"),
         T("1999-12-31 23:59:59 -08:00")},
        {{"c", K::Time, false, "ftTime", "time", 7}, V("13:14:15.1234567"), T("13:14:15.1234567")},
        {{"c", K::Guid, false, "ftGuid"}, V("{6f9619ff-8b86-d011-b42d-00c04fc964ff}"),
         TQueryParam::Guid(std::string("\x6F\x96\x19\xFF\x8B\x86\xD0\x11\xB4\x2D\x00\xC0\x4F\xC9\x64\xFF", 16))},
        {{"c", K::Guid, false, "ftGuid"}, V("not a guid"), T("not a guid")},
        {{"c", K::Text, false, "ftWideString"}, V(""), T("")},
        {{"c", K::Text, false, "ftWideString"}, kNull, TQueryParam::Null()},
    };
    for (const Case& c : cases) {
        TGridUpdateSql sql(helper_, "[t]", {c.Column}, ',');
        EXPECT_EQ(sql.Value(c.Cell, 0), c.Want)
            << c.Column.FieldType << " '" << c.Cell.Text << "' gave " << sql.Value(c.Cell, 0).Shown();
    }
}

}  // namespace
}  // namespace stilbrook
