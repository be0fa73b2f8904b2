// rowversion columns through FreeTDS ODBC: the database-wide counter behind
// them, @@DBTS and MIN_ACTIVE_ROWVERSION() across sessions and transactions,
// refused explicit values, types on the wire and in the catalog, comparisons,
// and a counter that survives a restart.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "OdbcClient.h"
#include "TdsTestServer.h"

namespace stilbrook::tds::testing {
namespace {

// A new database's @@DBTS, as in SQL Server.
constexpr long long kNewDatabase = 2000;

// A rowversion value as the driver shows binary(8) data: 16 hex digits.
std::string Hex(long long value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", value);
    return text;
}

// The same value as the 8 big-endian bytes a client binds.
OdbcBytes Bytes(long long value, SQLSMALLINT sqlType = SQL_BINARY) {
    std::string bytes(8, '\0');
    for (int i = 7; i >= 0; --i, value >>= 8) bytes[static_cast<size_t>(i)] = static_cast<char>(value & 0xFF);
    return {bytes, sqlType};
}

std::vector<std::string> Column(const OdbcResult& r, size_t c) {
    std::vector<std::string> out;
    for (const auto& row : r.rows) out.push_back(row.at(c).value_or("NULL"));
    return out;
}

std::string Flat(const std::vector<std::optional<std::string>>& row) {
    std::string s;
    for (const auto& v : row) s += (s.empty() ? "" : "|") + v.value_or("NULL");
    return s;
}

std::vector<std::string> Flat(const OdbcResult& r) {
    std::vector<std::string> out;
    for (const auto& row : r.rows) out.push_back(Flat(row));
    return out;
}

class OdbcRowversion : public ::testing::Test {
protected:
    void SetUp() override {
        a_ = Connect();
        // Two tables in two schema files of one database; sales.Ticket also has an IDENTITY.
        a_->Run("CREATE SCHEMA sales;\n"
                "CREATE TABLE dbo.Item (Id int PRIMARY KEY, V int, Rv rowversion);\n"
                "CREATE TABLE sales.Ticket (Id int IDENTITY(1,1) PRIMARY KEY, Name nvarchar(10), [timestamp] timestamp)");
    }

    std::unique_ptr<OdbcClient> Connect() {
        return std::make_unique<OdbcClient>(
            OdbcClient::ConnectionString(server_.Port(), TdsTestServer::kUser, TdsTestServer::kPassword, "Shop"));
    }

    // Every row's version, oldest first: "table|id|version".
    std::vector<std::string> Versions(OdbcClient& client) {
        return Flat(client.Query("SELECT 'Item', Id, Rv FROM dbo.Item UNION ALL "
                                 "SELECT 'Ticket', Id, [timestamp] FROM sales.Ticket ORDER BY 3"));
    }

    // @@DBTS and MIN_ACTIVE_ROWVERSION() as one session sees them.
    std::pair<std::string, std::string> Marks(OdbcClient& client) {
        auto row = client.Query("SELECT @@DBTS, MIN_ACTIVE_ROWVERSION()").rows.at(0);
        return {row.at(0).value_or("NULL"), row.at(1).value_or("NULL")};
    }

    long long Number(OdbcClient& client, const std::string& expression) {
        return std::stoll(*client.Query("SELECT CONVERT(bigint, " + expression + ")").rows.at(0).at(0));
    }

    TdsTestServer server_;
    std::unique_ptr<OdbcClient> a_;
};

TEST_F(OdbcRowversion, EveryInsertAndUpdateTakesTheNextValueOfTheDatabase) {
    const struct {
        const char* sql;
        std::vector<std::string> versions;
    } steps[] = {
        {"INSERT INTO dbo.Item (Id, V) VALUES (1, 10), (2, 20)",
         {"Item|1|" + Hex(2001), "Item|2|" + Hex(2002)}},
        {"INSERT INTO sales.Ticket (Name) VALUES (N'first')",
         {"Item|1|" + Hex(2001), "Item|2|" + Hex(2002), "Ticket|1|" + Hex(2003)}},
        // An update that changes nothing still takes a value.
        {"UPDATE dbo.Item SET V = V WHERE Id = 1",
         {"Item|2|" + Hex(2002), "Ticket|1|" + Hex(2003), "Item|1|" + Hex(2004)}},
        {"UPDATE [sales].[Ticket] SET Name = N'renamed'",
         {"Item|2|" + Hex(2002), "Item|1|" + Hex(2004), "Ticket|1|" + Hex(2005)}},
        // NULL asks for a value as leaving the column out does.
        {"INSERT INTO dbo.Item VALUES (3, 30, NULL)",
         {"Item|2|" + Hex(2002), "Item|1|" + Hex(2004), "Ticket|1|" + Hex(2005), "Item|3|" + Hex(2006)}},
        {"UPDATE Item SET V = V + 1 WHERE Id >= 2",
         {"Item|1|" + Hex(2004), "Ticket|1|" + Hex(2005), "Item|2|" + Hex(2007), "Item|3|" + Hex(2008)}},
        {"DELETE FROM dbo.Item WHERE Id = 1",
         {"Ticket|1|" + Hex(2005), "Item|2|" + Hex(2007), "Item|3|" + Hex(2008)}},
    };
    EXPECT_EQ(Number(*a_, "@@DBTS"), kNewDatabase);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.sql);
        a_->Run(step.sql);
        EXPECT_EQ(Versions(*a_), step.versions);
    }
    EXPECT_EQ(Number(*a_, "@@DBTS"), 2008) << "a delete takes no value";
    // Identity and rowversion together: each new row takes exactly one value.
    a_->Run("INSERT INTO sales.Ticket (Name) VALUES (N'a'), (N'b')");
    EXPECT_EQ(Flat(a_->Query("SELECT Id, [timestamp] FROM sales.Ticket WHERE Id > 1 ORDER BY Id")),
              (std::vector<std::string>{"2|" + Hex(2009), "3|" + Hex(2010)}));
    // A #temp table takes its values from the same counter.
    auto temp = a_->Run("CREATE TABLE #t (n int, rv rowversion); INSERT INTO #t (n) VALUES (1); SELECT rv FROM #t");
    EXPECT_EQ(Column(temp.back(), 0), std::vector<std::string>{Hex(2011)});
}

TEST_F(OdbcRowversion, ExplicitValuesAreRefusedAndTakeNothing) {
    a_->Run("INSERT INTO dbo.Item (Id, V) VALUES (1, 10), (2, 20)");
    const auto before = Versions(*a_);
    const struct {
        const char* sql;
        long number;
        const char* message;
    } cases[] = {
        {"INSERT INTO dbo.Item (Id, V, Rv) VALUES (9, 1, 0x0000000000000001)", 273,
         "Cannot insert an explicit value into a timestamp column. Use INSERT with a column list to exclude the "
         "timestamp column, or insert a DEFAULT into the timestamp column."},
        {"INSERT INTO dbo.Item VALUES (9, 1, 0x01)", 273, "Cannot insert an explicit value into a timestamp column."},
        {"INSERT INTO dbo.Item SELECT Id + 10, V, Rv FROM dbo.Item", 273, "Cannot insert an explicit value"},
        {"UPDATE dbo.Item SET Rv = 0x01 WHERE Id = 1", 272, "Cannot update a timestamp column."},
        {"UPDATE dbo.Item SET V = 2, [rv] = Rv", 272, "Cannot update a timestamp column."},
        {"UPDATE sales.Ticket SET Name = N'x', timestamp = NULL", 272, "Cannot update a timestamp column."},
        {"CREATE TABLE dbo.Twice (a rowversion, b timestamp)", 2738,
         "A table can only have one timestamp column. Because table 'Twice' already has one, the column 'b' cannot be added."},
        {"ALTER TABLE dbo.Item ADD Again rowversion", 2738,
         "Because table 'Item' already has one, the column 'Again' cannot be added."},
        {"CREATE TABLE dbo.Defaulted (a int, rv rowversion DEFAULT 0x01)", 1755,
         "Defaults cannot be created on columns of data type timestamp."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            a_->Run(c.sql);
            ADD_FAILURE() << "accepted";
        } catch (const OdbcError& e) {
            EXPECT_EQ(e.Native(), c.number) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(Versions(*a_), before) << "no row changed";
    EXPECT_EQ(Number(*a_, "@@DBTS"), 2002) << "a refused statement takes no value";
    EXPECT_EQ(Column(a_->Query("SELECT COUNT(*) FROM sys.tables WHERE name IN ('Twice', 'Defaulted')"), 0),
              std::vector<std::string>{"0"});
}

TEST_F(OdbcRowversion, TheColumnIsTimestampInTheCatalogAndBinary8OnTheWire) {
    a_->Run("CREATE TABLE dbo.Bare (Id int, timestamp); INSERT INTO dbo.Item (Id, V) VALUES (1, 10)");
    OdbcResult values = a_->Query("SELECT Rv, @@DBTS, MIN_ACTIVE_ROWVERSION() FROM dbo.Item");
    EXPECT_EQ(values.columns, (std::vector<std::string>{"Rv", "", ""})) << "the functions' columns have no name";
    EXPECT_EQ(values.sqlTypes, (std::vector<SQLSMALLINT>{SQL_BINARY, SQL_VARBINARY, SQL_BINARY}));
    EXPECT_EQ(values.sizes, (std::vector<SQLULEN>{8, 8, 8}));
    EXPECT_EQ(values.typeNames.at(0), "timestamp") << "the column goes out with the timestamp user type";
    EXPECT_EQ(Flat(values), std::vector<std::string>{Hex(2001) + "|" + Hex(2001) + "|" + Hex(2002)});

    EXPECT_EQ(Flat(a_->Query("SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, IS_NULLABLE "
                             "FROM INFORMATION_SCHEMA.COLUMNS WHERE DATA_TYPE = 'timestamp' ORDER BY TABLE_NAME")),
              (std::vector<std::string>{"Bare|timestamp|timestamp|NULL|NO", "Item|Rv|timestamp|NULL|NO",
                                        "Ticket|timestamp|timestamp|NULL|NO"}));
    EXPECT_EQ(Flat(a_->Query("SELECT c.name, t.name, c.system_type_id, c.max_length, c.is_nullable "
                             "FROM sys.columns c JOIN sys.types t ON t.user_type_id = c.user_type_id "
                             "WHERE c.object_id = OBJECT_ID('dbo.Item') ORDER BY c.column_id")),
              (std::vector<std::string>{"Id|int|56|4|0", "V|int|56|4|1", "Rv|timestamp|189|8|0"}));
    EXPECT_EQ(Flat(a_->Query("SELECT name, max_length, is_nullable FROM sys.types WHERE system_type_id = 189")),
              std::vector<std::string>{"timestamp|8|0"});
}

TEST_F(OdbcRowversion, ConvertsToAndFromBigint) {
    a_->Run("INSERT INTO dbo.Item (Id, V) VALUES (1, 10), (2, 20)");
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"CONVERT(bigint, Rv)", "2002"},
        {"CAST(Rv AS bigint)", "2002"},
        {"CONVERT(bigint, @@DBTS)", "2002"},
        {"CAST(MIN_ACTIVE_ROWVERSION() AS bigint)", "2003"},
        {"CAST(2002 AS binary(8))", "00000000000007d2"},
        {"CONVERT(binary(8), CONVERT(bigint, Rv) + 1)", "00000000000007d3"},
        {"CONVERT(varbinary(8), 2002)", "00000000000007d2"},
        {"CAST(CAST(Rv AS bigint) AS rowversion)", "00000000000007d2"},
        {"CASE WHEN Rv = CAST(2002 AS binary(8)) THEN 'same' ELSE 'other' END", "same"},
        {"CAST(0x0102 AS int)", "258"},
    };
    for (const auto& c : cases) {
        std::string sql = std::string("SELECT ") + c.expression + " FROM dbo.Item WHERE Id = 2";
        EXPECT_EQ(Column(a_->Query(sql), 0), std::vector<std::string>{c.expected}) << sql;
    }
    // Variables convert as CAST does.
    auto results = a_->Run("DECLARE @n bigint = MIN_ACTIVE_ROWVERSION(), @b binary(8) = 2001;\n"
                           "SELECT @n, Id FROM dbo.Item WHERE Rv = @b");
    EXPECT_EQ(Flat(results.back()), std::vector<std::string>{"2003|1"});
}

TEST_F(OdbcRowversion, ComparisonsOrderByValue) {
    // 2001..2006: values on both sides of a byte boundary would sort wrong as
    // little-endian bytes or as text.
    a_->Run("INSERT INTO dbo.Item (Id, V) VALUES (1, 0), (2, 0), (3, 0), (4, 0), (5, 0), (6, 0)");
    a_->Run("UPDATE dbo.Item SET V = 1 WHERE Id = 2");  // Id 2 is now 2007, the newest
    const struct {
        const char* sql;
        std::vector<OdbcParameter> parameters;
        std::vector<std::string> ids;
    } cases[] = {
        {"SELECT Id FROM dbo.Item WHERE Rv > 0x00000000000007D4 ORDER BY Id", {}, {"2", "5", "6"}},
        {"SELECT Id FROM dbo.Item WHERE Rv <= 0x00000000000007D3 ORDER BY Id", {}, {"1", "3"}},
        {"SELECT Id FROM dbo.Item WHERE Rv = 0x07D7", {}, {}},
        {"SELECT Id FROM dbo.Item WHERE Rv > ? ORDER BY Id", {Bytes(2004)}, {"2", "5", "6"}},
        {"SELECT Id FROM dbo.Item WHERE Rv > ? ORDER BY Id", {Bytes(2004, SQL_VARBINARY)}, {"2", "5", "6"}},
        {"SELECT Id FROM dbo.Item WHERE Rv > ? AND Rv < ? ORDER BY Rv", {Bytes(2001), Bytes(2006)}, {"3", "4", "5"}},
        {"SELECT Id FROM dbo.Item WHERE Rv = ?", {Bytes(2007)}, {"2"}},
        {"SELECT Id FROM dbo.Item WHERE Rv > ? AND Rv < MIN_ACTIVE_ROWVERSION() ORDER BY Id", {Bytes(2005)},
         {"2", "6"}},
        {"SELECT Id FROM dbo.Item WHERE Rv > CAST(? AS binary(8)) ORDER BY Id", {2005LL}, {"2", "6"}},
        {"SELECT TOP 2 Id FROM dbo.Item ORDER BY Rv DESC", {}, {"2", "6"}},
        {"SELECT Id FROM dbo.Item WHERE CONVERT(bigint, Rv) BETWEEN 2002 AND 2004 ORDER BY Id", {}, {"3", "4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(Column(a_->RunWithParameters(c.sql, c.parameters).at(0), 0), c.ids);
    }
}

// The incremental read: rows above the last mark and below MIN_ACTIVE_ROWVERSION(),
// while another session has a transaction open.
TEST_F(OdbcRowversion, MinActiveRowversionStopsAtTheOldestOpenTransaction) {
    a_->Run("INSERT INTO dbo.Item (Id, V) VALUES (4, 40), (5, 50), (6, 60)");  // 2001..2003
    const std::string window =
        "SELECT Id, V, Rv FROM dbo.Item WHERE Rv > ? AND Rv < MIN_ACTIVE_ROWVERSION() ORDER BY Rv";
    const std::vector<OdbcParameter> fromStart{Bytes(kNewDatabase)};

    // Nothing open: the bound is @@DBTS + 1.
    auto reader = Connect();
    EXPECT_EQ(Marks(*reader), std::make_pair(Hex(2003), Hex(2004)));

    a_->Run("BEGIN TRAN; UPDATE dbo.Item SET V = V + 1 WHERE Id = 5");  // takes 2004 and stays open
    // A session that arrives while the write is open reads without waiting for it.
    auto late = Connect();
    for (OdbcClient* b : {reader.get(), late.get()}) {
        EXPECT_EQ(Marks(*b), std::make_pair(Hex(2004), Hex(2004)));
        EXPECT_EQ(Flat(b->RunWithParameters(window, fromStart).at(0)),
                  (std::vector<std::string>{"4|40|" + Hex(2001), "5|50|" + Hex(2002), "6|60|" + Hex(2003)}))
            << "the old row 5, not the uncommitted one";
        EXPECT_EQ(Column(b->Query("SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'Item'"), 0),
                  std::vector<std::string>{"3"});
    }
    // A statement in autocommit counts only while it runs: it moves @@DBTS, not the bound.
    late->Run("INSERT INTO sales.Ticket (Name) VALUES (N'other file')");  // 2005
    EXPECT_EQ(Marks(*reader), std::make_pair(Hex(2005), Hex(2004)));
    // The open session itself sees its own value as the lowest active one.
    EXPECT_EQ(Marks(*a_), std::make_pair(Hex(2005), Hex(2004)));

    a_->Run("COMMIT");
    EXPECT_EQ(Marks(*reader), std::make_pair(Hex(2005), Hex(2006)));
    EXPECT_EQ(Flat(reader->RunWithParameters(window, {Bytes(2003)}).at(0)),
              std::vector<std::string>{"5|51|" + Hex(2004)}) << "the committed row is there, above the old mark";

    // A rolled-back transaction holds the bound while open; its value is never handed out again.
    a_->Run("BEGIN TRAN; INSERT INTO dbo.Item (Id, V) VALUES (7, 70)");  // 2006
    EXPECT_EQ(Marks(*reader), std::make_pair(Hex(2006), Hex(2006)));
    a_->Run("ROLLBACK");
    EXPECT_EQ(Marks(*reader), std::make_pair(Hex(2006), Hex(2007)));
    reader->Run("INSERT INTO dbo.Item (Id, V) VALUES (7, 71)");
    EXPECT_EQ(Column(reader->Query("SELECT Rv FROM dbo.Item WHERE Id = 7"), 0), std::vector<std::string>{Hex(2007)});

    // A session that leaves with its transaction open ends it.
    {
        auto leaving = Connect();
        leaving->Run("BEGIN TRAN; UPDATE dbo.Item SET V = 0 WHERE Id = 4");  // 2008, holding dbo's write lock
        EXPECT_EQ(Marks(*reader), std::make_pair(Hex(2008), Hex(2008)));
    }
    // This write waits for the lock the departed session held, so it runs once that session is gone.
    reader->Run("INSERT INTO dbo.Item (Id, V) VALUES (8, 80)");  // 2009
    EXPECT_EQ(Marks(*reader), std::make_pair(Hex(2009), Hex(2010)));
    EXPECT_EQ(Column(reader->Query("SELECT V FROM dbo.Item WHERE Id = 4"), 0), std::vector<std::string>{"40"});
}

TEST_F(OdbcRowversion, AddingTheColumnFillsTheRowsThereAre) {
    a_->Run("CREATE TABLE dbo.Old (Id int, V int); INSERT INTO dbo.Old VALUES (1, 1), (2, 2), (3, 3);\n"
            "ALTER TABLE dbo.Old ADD Rv rowversion");
    EXPECT_EQ(Flat(a_->Query("SELECT Id, Rv FROM dbo.Old ORDER BY Id")),
              (std::vector<std::string>{"1|" + Hex(2001), "2|" + Hex(2002), "3|" + Hex(2003)}));
    a_->Run("INSERT INTO dbo.Old (Id, V) VALUES (4, 4); UPDATE dbo.Old SET V = 10 WHERE Id = 1");
    EXPECT_EQ(Flat(a_->Query("SELECT Id, Rv FROM dbo.Old WHERE Id IN (1, 4) ORDER BY Id")),
              (std::vector<std::string>{"1|" + Hex(2005), "4|" + Hex(2004)}));
    // Dropping the column again leaves a plain table.
    a_->Run("ALTER TABLE dbo.Old DROP COLUMN Rv; INSERT INTO dbo.Old VALUES (5, 5); UPDATE dbo.Old SET V = 0");
    EXPECT_EQ(Column(a_->Query("SELECT COUNT(*) FROM dbo.Old WHERE V = 0"), 0), std::vector<std::string>{"5"});
    EXPECT_EQ(Number(*a_, "@@DBTS"), 2005);
}

TEST_F(OdbcRowversion, TheCounterSurvivesARestart) {
    a_->Run("INSERT INTO dbo.Item (Id, V) VALUES (1, 10), (2, 20)");           // 2001, 2002
    a_->Run("BEGIN TRAN; UPDATE dbo.Item SET V = 0; ROLLBACK");             // 2003, 2004 thrown away
    ASSERT_EQ(Number(*a_, "@@DBTS"), 2004);
    a_.reset();
    ASSERT_EQ(server_.Restart(), 0);
    a_ = Connect();
    EXPECT_EQ(Marks(*a_), std::make_pair(Hex(2004), Hex(2005))) << "rolled-back values stay used";
    a_->Run("INSERT INTO sales.Ticket (Name) VALUES (N'after')");
    EXPECT_EQ(Versions(*a_), (std::vector<std::string>{"Item|1|" + Hex(2001), "Item|2|" + Hex(2002),
                                                       "Ticket|1|" + Hex(2005)}));

    // Should the saved counter go missing, the values in the tables still hold it up.
    a_.reset();
    ASSERT_EQ(server_.Stop(), 0);
    ASSERT_TRUE(std::filesystem::remove(server_.DataDir() / "Shop" / "__tds_dbts"));
    server_.Restart();
    a_ = Connect();
    EXPECT_EQ(Number(*a_, "@@DBTS"), 2005);
    a_->Run("UPDATE dbo.Item SET V = 1 WHERE Id = 1");
    EXPECT_EQ(Column(a_->Query("SELECT Rv FROM dbo.Item WHERE Id = 1"), 0), std::vector<std::string>{Hex(2006)});
}

TEST_F(OdbcRowversion, EachDatabaseHasItsOwnCounter) {
    a_->Run("INSERT INTO dbo.Item (Id, V) VALUES (1, 10), (2, 20)");
    a_->Run("CREATE DATABASE Other");
    auto other = a_->Run("USE Other; CREATE TABLE dbo.Item (Id int, Rv rowversion); INSERT INTO dbo.Item (Id) VALUES (1);"
                         "SELECT Rv, @@DBTS FROM dbo.Item");
    EXPECT_EQ(Flat(other.back()), std::vector<std::string>{Hex(2001) + "|" + Hex(2001)});
    a_->Run("USE Shop");
    EXPECT_EQ(Number(*a_, "@@DBTS"), 2002);
}

}  // namespace
}  // namespace stilbrook::tds::testing
