// The grid's statements run against tds-test-server: rows read as the grid
// reads them (each cell's text, and its whole value where the text stops at
// the millisecond), edited, and written back with bound values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "sqlserver/MsSqlDBHelper.h"
#include "sqlserver/TdsServerFixture.h"
#include "sqlserver/UniQuery.h"
#include "tools/GridUpdateSql.h"

namespace stilbrook {
namespace {

using TRow = TResultRowStore::TRow;

class GridUpdateSqlServerTest : public test::TdsServerFixture {
protected:
    /// The rows of `sql` as the grid keeps them, and its columns as the SQL
    /// window describes them; `keys` names the primary key's columns.
    std::vector<TRow> Read(const std::string& sql, const std::vector<std::string>& keys) {
        TUniQuery query(Db());
        query.SQL = sql;
        query.Open();
        columns_.clear();
        for (int i = 0; i < query.FieldCount(); ++i) {
            bool key = std::find(keys.begin(), keys.end(), query.FieldName(i)) != keys.end();
            columns_.push_back({query.FieldName(i), query.FieldKind(i), key, query.FieldTypeName(i),
                                query.FieldServerType(i), query.FieldScale(i)});
        }
        std::vector<TRow> rows;
        for (; !query.Eof(); query.Next()) {
            TRow row(static_cast<std::size_t>(query.FieldCount()));
            for (int i = 0; i < query.FieldCount(); ++i) {
                row[i].Null = query.IsNull(i);
                if (row[i].Null) continue;
                row[i].Text = query.AsText(i);
                row[i].Exact = query.FullerText(i);
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    TGridUpdateSql Sql(const std::string& table) const { return TGridUpdateSql(helper_, table, columns_); }

    /// Runs a statement; gives the rows it affected.
    std::int64_t Apply(const TGridStatement& statement) {
        TUniQuery query(Db());
        query.SQL = statement.Sql;
        query.Params = statement.Params;
        std::int64_t affected = -1;
        query.Execute([&affected](std::int64_t rows) { affected = rows; });
        return affected;
    }

    /// The first column of `sql`'s rows, NULL as "NULL".
    std::vector<std::string> Column(const std::string& sql) {
        TUniQuery query(Db());
        query.SQL = sql;
        std::vector<std::string> values;
        for (query.Open(); !query.Eof(); query.Next()) {
            values.push_back(query.IsNull(0) ? std::string("NULL") : std::string(query.AsText(0)));
        }
        return values;
    }

    TMsSqlDBHelper helper_;
    std::vector<TGridUpdateSql::TColumn> columns_;
};

/// Three keys of a type, the first ones the grid shows alike or nearly so:
/// only the whole value tells them apart.
struct KeyCase {
    const char* Name;
    const char* Type;
    std::vector<const char*> Keys;  // literals, in the key's order
    /// How the key condition compares: a legacy datetime as a datetime.
    const char* Compared = "?";
};

const std::vector<KeyCase> kKeyCases = {
    {"datetime2(7)", "datetime2(7)",
     {"'2024-02-29 13:14:15.1230000'", "'2024-02-29 13:14:15.1234567'", "'2024-02-29 13:14:15.1234568'"}},
    {"datetime2(7) at the year's ends", "datetime2(7)",
     {"'0001-01-01 00:00:00.0000001'", "'0001-01-01 00:00:00.0009999'", "'9999-12-31 23:59:59.9999999'"}},
    {"varbinary", "varbinary(16)", {"0x00", "0x0000", "0xFF00"}},
    {"varbinary of a key's length", "varbinary(16)",
     {"0x000102030405060708090A0B0C0D0E0F", "0x000102030405060708090A0B0C0D0E", "0x0001020304050607"}},
    {"datetime2(3)", "datetime2(3)",
     {"'2024-02-29 13:14:15.125'", "'2024-02-29 13:14:15.126'", "'2024-02-29 13:14:15.000'"}},
    {"datetime, in 1/300 s", "datetime",
     {"'2024-02-29 13:14:15.003'", "'2024-02-29 13:14:15.007'", "'2024-02-29 13:14:15.010'"},
     "CAST(? AS datetime)"},
    {"date", "date", {"'0001-01-01'", "'1600-02-29'", "'2024-02-29'"}},
    {"uniqueidentifier", "uniqueidentifier",
     {"'6F9619FF-8B86-D011-B42D-00C04FC964FF'", "'6F9619FF-8B86-D011-B42D-00C04FC96400'",
      "'00000000-0000-0000-0000-000000000000'"}},
    {"nvarchar", "nvarchar(20)",
     {"N'\xE6\x97\xA5\xE6\x9C\xAC'", "N'\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E'", "N'it''s'"}},
    {"bigint", "bigint", {"-9223372036854775808", "0", "9223372036854775807"}},
    {"datetimeoffset(7)", "datetimeoffset(7)",
     {"'2024-02-29 13:14:15.1230000 +05:30'", "'2024-02-29 13:14:15.1234567 +05:30'",
      "'2024-02-29 13:14:15.1234568 +05:30'"}},
};

TEST_F(GridUpdateSqlServerTest, AnUpdateAndADeleteHitExactlyTheRowOfTheirKey) {
    for (const KeyCase& c : kKeyCases) {
        for (std::size_t target = 0; target < c.Keys.size(); ++target) {
            SCOPED_TRACE(std::string(c.Name) + ", row " + std::to_string(target + 1));
            std::string script = std::string("create table Keyed (k ") + c.Type + " primary key, n int, pos int)\nGO\n";
            for (std::size_t i = 0; i < c.Keys.size(); ++i) {
                const std::string pos = std::to_string(i + 1);
                script += std::string("insert into Keyed values (") + c.Keys[i] + ", " + pos + ", " + pos + ")\n";
            }
            Run(script);
            std::vector<TRow> rows = Read("select k, n from Keyed order by pos", {"k"});
            ASSERT_EQ(rows.size(), 3u);
            TGridUpdateSql sql = Sql("[dbo].[Keyed]");

            TRow edited = rows[target];
            edited[1] = TResultRowStore::TCell{"40", false};
            TGridStatement update = sql.Update(rows[target], edited);
            EXPECT_EQ(update.Sql, std::string("UPDATE [dbo].[Keyed] SET [n] = ? WHERE [k] = ") + c.Compared);
            EXPECT_EQ(Apply(update), 1) << update.Shown;
            std::vector<std::string> want = {"1", "2", "3"};
            want[target] = "40";
            EXPECT_EQ(Column("select n from Keyed order by pos"), want) << update.Shown;

            TGridStatement erase = sql.Delete(rows[target]);
            EXPECT_EQ(Apply(erase), 1) << erase.Shown;
            want.erase(want.begin() + static_cast<std::ptrdiff_t>(target));
            EXPECT_EQ(Column("select n from Keyed order by pos"), want) << erase.Shown;
            Run("drop table Keyed");
        }
    }
}

TEST_F(GridUpdateSqlServerTest, AChangedKeyMovesItsRowToTheNewValueWhole) {
    Run("create table Moved (k datetime2(7) primary key, b varbinary(8) not null)\nGO\n"
        "insert into Moved values ('2024-02-29 13:14:15.1234567', 0x01)");
    std::vector<TRow> rows = Read("select k, b from Moved", {"k"});
    ASSERT_EQ(rows.size(), 1u);
    TRow edited = rows[0];
    edited[0] = TResultRowStore::TCell{"2024-03-01T00:00:00.0000001", false};
    edited[1] = TResultRowStore::TCell{"0x00FF00", false};
    EXPECT_EQ(Apply(Sql("[dbo].[Moved]").Update(rows[0], edited)), 1);
    rows = Read("select k, b from Moved", {"k"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].Whole(), "2024-03-01T00:00:00.0000001");
    EXPECT_EQ(rows[0][1].Text, "00FF00");
}

TEST_F(GridUpdateSqlServerTest, ValuesRoundTripThroughAnUpdate) {
    Run("create table Items (id int primary key, name nvarchar(40), note varchar(40), price float, qty bigint, "
        "pic varbinary(8), at datetime2(7), day date, tag uniqueidentifier, flag bit)\nGO\n"
        "insert into Items values (1, N'old', 'old', 1.5, 2, 0x01, '2000-01-01 00:00:00.0000000', '2000-01-01', "
        "'6F9619FF-8B86-D011-B42D-00C04FC964FF', 0)");
    std::vector<TRow> rows = Read("select id, name, note, price, qty, pic, at, day, tag, flag from Items", {"id"});
    ASSERT_EQ(rows.size(), 1u);
    TGridUpdateSql sql = Sql("[dbo].[Items]");
    struct Case {
        const char* Name;
        std::size_t Column;
        TResultRowStore::TCell Value;
        std::string Read;  // as the grid reads it back
    };
    const TResultRowStore::TCell null{{}, true};
    const std::vector<Case> cases = {
        {"non-Latin text", 1, {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"},
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"},
        {"a quote", 1, {"it's '' \"quoted\""}, "it's '' \"quoted\""},
        {"a statement", 1, {"'); drop table Items; --"}, "'); drop table Items; --"},
        {"empty text", 1, {""}, ""},
        {"NULL text", 1, null, "NULL"},
        {"a quote in varchar", 2, {"o'clock"}, "o'clock"},
        {"a double", 3, {"0.1"}, "0.1"},
        {"a large double", 3, {"-1.2345678901234567e+300"}, "-1.2345678901234567e+300"},
        {"a small double", 3, {"2.2250738585072014e-308"}, "2.2250738585072014e-308"},
        {"NULL double", 3, null, "NULL"},
        {"the largest bigint", 4, {"9223372036854775807"}, "9223372036854775807"},
        {"the smallest bigint", 4, {"-9223372036854775808"}, "-9223372036854775808"},
        {"NULL bigint", 4, null, "NULL"},
        {"bytes", 5, {"00FF0A"}, "00FF0A"},
        {"NULL bytes", 5, null, "NULL"},
        {"a timestamp to 100 ns", 6, {"1999-12-31T23:59:59.9999999"}, "1999-12-31T23:59:59.9999999"},
        {"NULL timestamp", 6, null, "NULL"},
        {"a date", 7, {"2024-02-29"}, "2024-02-29T00:00:00"},
        {"a GUID", 8, {"{00112233-4455-6677-8899-AABBCCDDEEFF}"}, "{00112233-4455-6677-8899-AABBCCDDEEFF}"},
        {"a bit", 9, {"true"}, "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRow edited = rows[0];
        edited[c.Column] = c.Value;
        TGridStatement update = sql.Update(rows[0], edited);
        ASSERT_EQ(update.Params.size(), 2u) << update.Shown;
        ASSERT_EQ(Apply(update), 1) << update.Shown;
        rows = Read("select id, name, note, price, qty, pic, at, day, tag, flag from Items", {"id"});
        ASSERT_EQ(rows.size(), 1u);
        const TResultRowStore::TCell& read = rows[0][c.Column];
        EXPECT_EQ(read.Null ? std::string("NULL") : read.Whole(), c.Read) << update.Shown;
    }
}

}  // namespace
}  // namespace stilbrook
