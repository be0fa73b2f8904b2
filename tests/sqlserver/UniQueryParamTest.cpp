// Values bound to the `?` markers of a statement, sent through unixODBC and
// FreeTDS to tds-test-server and read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TdsServerFixture.h"
#include "sqlserver/QueryParam.h"
#include "sqlserver/UniQuery.h"

namespace stilbrook {
namespace {

using Type = TQueryParam::Type;

const TQueryTimestamp kStamp{2024, 2, 29, 13, 14, 15, 123456700};

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

class UniQueryParamTest : public test::TdsServerFixture {
protected:
    /// Runs `sql` with `params` and gives the rows affected by its last statement.
    std::int64_t Execute(const std::string& sql, std::vector<TQueryParam> params) {
        TUniQuery query(Db());
        query.SQL = sql;
        query.Params = std::move(params);
        std::int64_t affected = -1;
        query.Execute([&affected](std::int64_t rows) { affected = rows; });
        return affected;
    }

    /// The first column of the rows of `sql`, NULL as "NULL".
    std::vector<std::string> Column(const std::string& sql, std::vector<TQueryParam> params = {}) {
        TUniQuery query(Db());
        query.SQL = sql;
        query.Params = std::move(params);
        std::vector<std::string> values;
        for (query.Open(); !query.Eof(); query.Next()) {
            values.push_back(query.IsNull(0) ? std::string("NULL") : std::string(query.AsText(0)));
        }
        return values;
    }
};

TEST_F(UniQueryParamTest, EachTypeOfValueComesBackAsItWasBound) {
    struct Case {
        const char* Name;
        TQueryParam Param;
        std::string Text;
    };
    const std::string longText(5000, 'x');
    const std::string longBytes(9000, '\x5A');
    std::string longHex;
    for (std::size_t i = 0; i < longBytes.size(); ++i) longHex += "5A";
    const std::vector<Case> cases = {
        {"unicode text", TQueryParam::Text("\xE6\x97\xA5\xE6\x9C\xAC \xD0\x9F\xD1\x80\xD0\xB8 \xF0\x9F\x98\x80"),
         "\xE6\x97\xA5\xE6\x9C\xAC \xD0\x9F\xD1\x80\xD0\xB8 \xF0\x9F\x98\x80"},
        {"a quote", TQueryParam::Text("it's"), "it's"},
        {"a statement", TQueryParam::Text("'); drop table x; --"), "'); drop table x; --"},
        {"empty text", TQueryParam::Text(""), ""},
        {"long text", TQueryParam::Text(longText), longText},
        {"integer", TQueryParam::Integer(-9223372036854775807LL - 1), "-9223372036854775808"},
        {"double", TQueryParam::Double(0.1), "0.1"},
        {"large double", TQueryParam::Double(-1.25e10), "-1.25e+10"},
        {"binary", TQueryParam::Binary(Bytes({0x00, 0x0A, 0xFF})), "000AFF"},
        {"long binary", TQueryParam::Binary(longBytes), longHex},
        {"timestamp", TQueryParam::Timestamp(kStamp), "2024-02-29T13:14:15.123"},
        {"date", TQueryParam::Date(kStamp), "2024-02-29T00:00:00"},
        {"guid", TQueryParam::Guid(Bytes({0x6F, 0x96, 0x19, 0xFF, 0x8B, 0x86, 0xD0, 0x11, 0xB4, 0x2D, 0x00, 0xC0, 0x4F,
                                           0xC9, 0x64, 0xFF})),
         "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> got = Column("select ?", {c.Param});
        ASSERT_EQ(got.size(), 1u);
        // Long values are compared without printing them.
        EXPECT_TRUE(got[0] == c.Text) << got[0].substr(0, 80) << " (" << got[0].size() << " bytes)";
    }
}

TEST_F(UniQueryParamTest, ANullOfEachTypeIsNull) {
    for (Type type : {Type::Text, Type::Integer, Type::Double, Type::Binary, Type::Timestamp, Type::Date, Type::Guid}) {
        SCOPED_TRACE(static_cast<int>(type));
        EXPECT_EQ(Column("select ?", {TQueryParam::Null(type)}), std::vector<std::string>{"NULL"});
    }
}

TEST_F(UniQueryParamTest, ATimestampKeepsItsDigitsBelowTheMillisecond) {
    Run("create table Stamps (k datetime2(7) primary key, n int)\nGO\n"
        "insert into Stamps values ('2024-02-29 13:14:15.1234567', 1)\n"
        "insert into Stamps values ('2024-02-29 13:14:15.1234568', 2)\n"
        "insert into Stamps values ('2024-02-29 13:14:15.1230000', 3)");
    EXPECT_EQ(Column("select n from Stamps where k = ?", {TQueryParam::Timestamp(kStamp)}),
              std::vector<std::string>{"1"});
    TQueryTimestamp next = kStamp;
    next.Nanoseconds += 100;
    EXPECT_EQ(Execute("update Stamps set n = ? where k = ?", {TQueryParam::Integer(20), TQueryParam::Timestamp(next)}),
              1);
    EXPECT_EQ(Column("select n from Stamps order by k"), (std::vector<std::string>{"3", "1", "20"}));

    TUniQuery query(Db());
    query.SQL = "select k from Stamps order by k";
    query.Open();
    EXPECT_EQ(query.FieldServerType(0), "datetime2");
    EXPECT_EQ(query.FieldScale(0), 7);
    EXPECT_EQ(query.AsText(0), "2024-02-29T13:14:15.123");
    EXPECT_EQ(query.FullerText(0), "") << "nothing below the millisecond";
    query.Next();
    EXPECT_EQ(query.AsText(0), "2024-02-29T13:14:15.123");
    EXPECT_EQ(query.FullerText(0), "2024-02-29T13:14:15.1234567");
}

TEST_F(UniQueryParamTest, DatesBeforeTheYear1601KeepTheirDay) {
    // FreeTDS counts the days of earlier dates wrong; they go as text.
    Run("create table Early (n int, at datetime2(7), day date)");
    const std::vector<TQueryTimestamp> stamps = {
        {1, 1, 1, 0, 0, 0, 100}, {2, 3, 1, 12, 0, 0, 0}, {1600, 1, 1, 23, 59, 59, 999999900}, {1601, 1, 1}};
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        Execute("insert into Early values (?, ?, ?)", {TQueryParam::Integer(static_cast<std::int64_t>(i)),
                                                       TQueryParam::Timestamp(stamps[i]), TQueryParam::Date(stamps[i])});
    }
    TUniQuery query(Db());
    query.SQL = "select at, day from Early order by n";
    std::vector<std::string> read;
    for (query.Open(); !query.Eof(); query.Next()) {
        std::string whole = query.FullerText(0);
        read.push_back((whole.empty() ? std::string(query.AsText(0)) : whole) + " " + std::string(query.AsText(1)));
    }
    EXPECT_EQ(read, (std::vector<std::string>{"0001-01-01T00:00:00.0000001 0001-01-01T00:00:00",
                                              "0002-03-01T12:00:00.000 0002-03-01T00:00:00",
                                              "1600-01-01T23:59:59.9999999 1600-01-01T00:00:00",
                                              "1601-01-01T00:00:00.000 1601-01-01T00:00:00"}));
}

TEST_F(UniQueryParamTest, OnlyDatetime2AndDatetimeoffsetBelowTheMillisecondHaveAFullerText) {
    Run("create table Times (id int, a datetime2(7), b datetimeoffset(7), c datetime2(3), d datetime, e time(7), "
        "f datetimeoffset(5))\nGO\n"
        "insert into Times values (1, '0001-01-01 00:00:00.0000001', '2024-02-29 13:14:15.1234567 +05:30', "
        "'2024-02-29 13:14:15.123', '2024-02-29 13:14:15.123', '13:14:15.1234567', '1999-12-31 23:59:59.99999 -08:00')\n"
        "insert into Times values (2, '2024-02-29 13:14:15.1230000', '2024-02-29 13:14:15.1230000 +05:30', null, null, "
        "null, null)");
    TUniQuery query(Db());
    query.SQL = "select a, b, c, d, e, f from Times order by id";
    query.Open();
    EXPECT_EQ(query.FullerText(0), "0001-01-01T00:00:00.0000001");
    EXPECT_EQ(query.FullerText(1), "2024-02-29T13:14:15.1234567+05:30");
    EXPECT_EQ(query.AsText(1), "2024-02-29T13:14:15.123+05:30");
    EXPECT_EQ(query.FullerText(2), "");
    EXPECT_EQ(query.FullerText(3), "");
    EXPECT_EQ(query.FullerText(4), "") << "a time's text has all its digits";
    EXPECT_EQ(query.AsText(4), "13:14:15.1234567");
    EXPECT_EQ(query.FullerText(5), "1999-12-31T23:59:59.99999-08:00");
    query.Next();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(query.FullerText(i), "") << i;
}

TEST_F(UniQueryParamTest, AVarbinaryKeyFindsItsRowByItsBytes) {
    Run("create table Blobs (k varbinary(16) primary key, n int)\nGO\n"
        "insert into Blobs values (0x00, 1)\ninsert into Blobs values (0x0000, 2)\ninsert into Blobs values (0xFF00, 3)");
    EXPECT_EQ(Execute("delete from Blobs where k = ?", {TQueryParam::Binary(Bytes({0x00, 0x00}))}), 1);
    EXPECT_EQ(Column("select n from Blobs order by n"), (std::vector<std::string>{"1", "3"}));
}

TEST_F(UniQueryParamTest, ValuesAreBoundAgainForEachRunAndNoneWhenThereAreNone) {
    Run("create table Pairs (id int primary key, name nvarchar(20))");
    TUniQuery query(Db());
    query.SQL = "insert into Pairs values (?, ?)";
    for (int id = 1; id <= 3; ++id) {
        query.Params = {TQueryParam::Integer(id), TQueryParam::Text("n" + std::to_string(id))};
        query.Execute({});
    }
    query.SQL = "select name from Pairs where id >= ? order by id";
    query.Params = {TQueryParam::Integer(2)};
    query.Open();
    EXPECT_EQ(query.AsText(0), "n2");
    query.Close();
    query.SQL = "select count(*) from Pairs";
    query.Params.clear();
    query.Open();
    EXPECT_EQ(query.AsText(0), "3");
}

TEST_F(UniQueryParamTest, ACountedQueryCountsWithItsValues) {
    Run("create table Counted (id int primary key)\nGO\ninsert into Counted values (1), (2), (3)");
    TUniQuery query(Db());
    query.SetRecordCountEnabled(true);
    query.SQL = "select id from Counted where id > ?";
    query.Params = {TQueryParam::Integer(1)};
    query.Open();
    EXPECT_EQ(query.RecordCount(), 2);
}

TEST(QueryParamTest, ValuesShowAsLiterals) {
    EXPECT_EQ(TQueryParam::Null(Type::Binary).Shown(), "NULL");
    EXPECT_EQ(TQueryParam::Text("it's").Shown(), "N'it''s'");
    EXPECT_EQ(TQueryParam::Integer(-7).Shown(), "-7");
    EXPECT_EQ(TQueryParam::Double(2.25).Shown(), "2.25");
    EXPECT_EQ(TQueryParam::Binary(Bytes({0x0A, 0xFF})).Shown(), "0x0AFF");
    EXPECT_EQ(TQueryParam::Timestamp(kStamp).Shown(), "'2024-02-29T13:14:15.1234567'");
    EXPECT_EQ(TQueryParam::Timestamp(kStamp, 3).Shown(), "'2024-02-29T13:14:15.123'");
    EXPECT_EQ(TQueryParam::Timestamp(kStamp, 0).Shown(), "'2024-02-29T13:14:15'");
    EXPECT_EQ(TQueryParam::Date(kStamp).Shown(), "'2024-02-29'");
    EXPECT_EQ(TQueryParam::Guid(Bytes({0x6F, 0x96, 0x19, 0xFF, 0x8B, 0x86, 0xD0, 0x11, 0xB4, 0x2D, 0x00, 0xC0, 0x4F,
                                       0xC9, 0x64, 0xFF}))
                  .Shown(),
              "'{6F9619FF-8B86-D011-B42D-00C04FC964FF}'");
}

}  // namespace
}  // namespace stilbrook
