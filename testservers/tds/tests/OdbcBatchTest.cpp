// Batches through FreeTDS ODBC: several statements and result sets, row
// counts, errors with SQL Server's numbers, and the T-SQL the server
// translates for SQLite (TOP, variables, IF, CONVERT, N'' strings, [names]).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OdbcClient.h"
#include "TdsTestServer.h"

namespace stilbrook::tds::testing {
namespace {

class OdbcBatch : public ::testing::Test {
protected:
    void SetUp() override {
        client_ = std::make_unique<OdbcClient>(
            OdbcClient::ConnectionString(server_.Port(), TdsTestServer::kUser, TdsTestServer::kPassword));
        client_->Run(
            "CREATE TABLE [dbo].[Orders] ([Id] int NOT NULL PRIMARY KEY, [Customer] nvarchar(40), [Total] decimal(10,2));"
            "INSERT INTO dbo.Orders VALUES (1, N'Ann', 10.50), (2, N'Bob', 20.00), (3, N'Cy', 30.25)");
    }

    std::vector<std::string> Column(const OdbcResult& r, size_t c) {
        std::vector<std::string> out;
        for (const auto& row : r.rows) out.push_back(row[c].value_or("<NULL>"));
        return out;
    }

    TdsTestServer server_;
    std::unique_ptr<OdbcClient> client_;
};

TEST_F(OdbcBatch, SeveralStatementsGiveTheirResultSetsInOrder) {
    auto results = client_->Run(
        "SELECT Id FROM Orders WHERE Id < 3 ORDER BY Id\n"
        "UPDATE Orders SET Total = Total + 1 WHERE Id >= 2\n"
        "SELECT 'x' AS a, 2 AS b UNION ALL SELECT 'y', 3;\n"
        "DELETE FROM Orders WHERE Id = 1\n"
        "SELECT COUNT(*) AS n, SUM(Total) AS total FROM Orders");
    std::vector<OdbcResult> sets;
    for (auto& r : results)
        if (!r.columns.empty()) sets.push_back(r);
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(Column(sets[0], 0), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(sets[1].columns, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Column(sets[1], 0), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(Column(sets[1], 1), (std::vector<std::string>{"2", "3"}));
    // The UPDATE and DELETE ran between the result sets.
    EXPECT_EQ(sets[2].rows.at(0), (std::vector<std::optional<std::string>>{"2", "52.25"}));
}

TEST_F(OdbcBatch, DataChangesReportTheirRowCounts) {
    const std::pair<const char*, SQLLEN> cases[] = {
        {"INSERT INTO Orders VALUES (4, N'Dee', 1), (5, N'Eve', 2)", 2},
        {"UPDATE Orders SET Total = 0 WHERE Id > 2", 3},
        {"DELETE FROM Orders WHERE Customer LIKE N'%e%'", 2},
        {"UPDATE Orders SET Total = 0 WHERE Id > 100", 0},
    };
    for (const auto& [sql, count] : cases) {
        auto results = client_->Run(sql);
        ASSERT_EQ(results.size(), 1u) << sql;
        EXPECT_EQ(results[0].rowCount, count) << sql;
    }
}

TEST_F(OdbcBatch, RowsInsertedRightAfterCreateTableWithoutSemicolonsAreKept) {
    auto results = client_->Run("CREATE TABLE Pairs (a int)\nINSERT INTO Pairs VALUES (1)\nINSERT INTO Pairs VALUES (2)\n"
                                "SELECT COUNT(*) AS n FROM Pairs");
    // The CREATE TABLE reports no count, so the driver gives no result for it.
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].rowCount, 1);
    EXPECT_EQ(results[1].rowCount, 1);
    EXPECT_EQ(Column(results[2], 0), (std::vector<std::string>{"2"}));
}

TEST_F(OdbcBatch, EmptyResultSetStillDescribesItsColumns) {
    OdbcResult r = client_->Query("SELECT Id, Customer FROM dbo.Orders WHERE 1 = 0");
    EXPECT_EQ(r.columns, (std::vector<std::string>{"Id", "Customer"}));
    EXPECT_EQ(r.sqlTypes, (std::vector<SQLSMALLINT>{SQL_INTEGER, SQL_WVARCHAR}));
    EXPECT_TRUE(r.rows.empty());
}

struct ErrorCase {
    const char* sql;
    long number;
    const char* message;
};

TEST_F(OdbcBatch, FailuresCarrySqlServerErrorNumbers) {
    const ErrorCase cases[] = {
        {"SELECT * FROM dbo.Missing", 208, "Invalid object name 'dbo.Missing'."},
        {"SELECT Nope FROM Orders", 207, "Invalid column name 'Nope'."},
        {"SELECT FROM WHERE", 102, "Incorrect syntax near"},
        {"CREATE TABLE Orders (x int)", 2714, "There is already an object named 'Orders' in the database."},
        {"SELECT @undeclared", 137, "Must declare the scalar variable \"@undeclared\"."},
        {"USE NoSuchDatabase", 911, "Database 'NoSuchDatabase' does not exist."},
        {"INSERT INTO Orders (Id) VALUES (1)", 2627, "Violation of"},
        {"EXEC sp_who", 2812, "Could not find stored procedure 'sp_who'."},
        {"SELECT 'unterminated", 105, "Unclosed quotation mark"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            client_->Run(c.sql);
            ADD_FAILURE() << "no error";
        } catch (const OdbcError& e) {
            EXPECT_EQ(e.Native(), c.number) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // The connection is still usable after every failure.
    EXPECT_EQ(Column(client_->Query("SELECT COUNT(*) FROM Orders"), 0), (std::vector<std::string>{"3"}));
}

TEST_F(OdbcBatch, CompileErrorEndsTheBatchButRuntimeErrorDoesNot) {
    // 208 stops the batch (as in SQL Server); a duplicate key only fails its statement.
    const struct {
        const char* sql;
        long number;
        const char* idsAfter;
    } cases[] = {
        {"INSERT INTO Orders VALUES (9, N'Z', 1); SELECT * FROM NoTable; INSERT INTO Orders VALUES (10, N'Z', 1)", 208, "9"},
        {"INSERT INTO Orders VALUES (1, N'Dup', 1); INSERT INTO Orders VALUES (11, N'Z', 1)", 2627, "9,11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            client_->Run(c.sql);
            ADD_FAILURE() << "no error";
        } catch (const OdbcError& e) {
            EXPECT_EQ(e.Native(), c.number) << e.what();
        }
        std::string ids;
        for (const auto& id : Column(client_->Query("SELECT Id FROM Orders WHERE Id >= 9 ORDER BY Id"), 0))
            ids += (ids.empty() ? "" : ",") + id;
        EXPECT_EQ(ids, c.idsAfter);
    }
}

TEST_F(OdbcBatch, TopVariablesAndSqlServerSpellingsAreTranslated) {
    auto results = client_->Run(
        "DECLARE @min int = 2, @name nvarchar(10);\n"
        "SET @name = N'B' + 'ob';\n"
        "SELECT TOP 2 [Id] FROM [dbo].[Orders] ORDER BY Id DESC;\n"
        "SELECT TOP (1) Customer FROM Orders WHERE Id >= @min ORDER BY Id;\n"
        "SELECT @min AS m, ISNULL(NULL, 'fallback') AS f, CONVERT(varchar(10), 42) AS c, LEN(N'abc  ') AS l;\n"
        "SELECT Id FROM Orders ORDER BY Id OFFSET 1 ROWS FETCH NEXT 1 ROWS ONLY;\n"
        "SELECT Customer FROM Orders WITH (NOLOCK) WHERE Customer = @name;\n"
        "SELECT @min");
    ASSERT_EQ(results.size(), 6u);
    EXPECT_EQ(Column(results[0], 0), (std::vector<std::string>{"3", "2"}));
    EXPECT_EQ(Column(results[1], 0), (std::vector<std::string>{"Bob"}));
    EXPECT_EQ(results[2].rows[0], (std::vector<std::optional<std::string>>{"2", "fallback", "42", "3"}));
    EXPECT_EQ(Column(results[3], 0), (std::vector<std::string>{"2"}));
    EXPECT_EQ(Column(results[4], 0), (std::vector<std::string>{"Bob"}));
    EXPECT_EQ(results[5].sqlTypes[0], SQL_INTEGER) << "a variable keeps its declared type";
    EXPECT_EQ(results[5].columns[0], "") << "an unnamed expression has no column name";
}

TEST_F(OdbcBatch, ACollationNameSortsByCodePointsWhenBinaryAndIgnoringCaseOtherwise) {
    client_->Run("INSERT INTO dbo.Orders VALUES (4, N'ann', 1), (5, N'Bea', 1), (6, N'_x', 1)");
    EXPECT_EQ(Column(client_->Query("SELECT Customer FROM Orders ORDER BY Customer COLLATE Latin1_General_BIN2, Id"), 0),
              (std::vector<std::string>{"Ann", "Bea", "Bob", "Cy", "_x", "ann"}));
    EXPECT_EQ(Column(client_->Query("SELECT Customer FROM Orders ORDER BY Customer COLLATE Latin1_General_CI_AS, Id"), 0),
              (std::vector<std::string>{"_x", "Ann", "ann", "Bea", "Bob", "Cy"}));
}

TEST_F(OdbcBatch, SystemValuesLookLikeSqlServer) {
    OdbcResult r = client_->Query("SELECT @@VERSION AS v, @@SPID AS spid, GETDATE() AS now, DB_NAME() AS db, "
                                  "SERVERPROPERTY('ProductVersion') AS pv");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0]->rfind("Microsoft SQL Server 2019", 0), 0u) << *r.rows[0][0];
    EXPECT_GE(std::stoi(*r.rows[0][1]), 51);
    EXPECT_EQ(r.rows[0][2]->size(), 23u) << "yyyy-mm-dd hh:mm:ss.fff, got " << *r.rows[0][2];
    EXPECT_EQ(r.rows[0][3], "master");
    EXPECT_EQ(r.rows[0][4], "15.0.2000.5");
}

TEST_F(OdbcBatch, IfObjectIdDropsOnlyWhatExists) {
    client_->Run("IF OBJECT_ID('dbo.Orders') IS NOT NULL DROP TABLE dbo.Orders");
    client_->Run("IF OBJECT_ID('dbo.Orders') IS NOT NULL DROP TABLE dbo.Orders");  // now a no-op
    client_->Run("IF NOT EXISTS (SELECT 1 FROM sys.tables WHERE name = 'Orders') "
                 "CREATE TABLE dbo.Orders (Id int) ELSE SELECT 1");
    EXPECT_EQ(Column(client_->Query("SELECT COUNT(*) FROM dbo.Orders"), 0), (std::vector<std::string>{"0"}));
}

TEST_F(OdbcBatch, RolledBackTransactionLeavesNoRows) {
    client_->Run("BEGIN TRANSACTION; INSERT INTO Orders VALUES (4, N'Dee', 1); ROLLBACK TRANSACTION");
    client_->Run("BEGIN TRAN; INSERT INTO Orders VALUES (5, N'Eve', 1); COMMIT");
    EXPECT_EQ(Column(client_->Query("SELECT Id FROM Orders WHERE Id > 3"), 0), (std::vector<std::string>{"5"}));
}

TEST_F(OdbcBatch, StatementsTheServerHandlesItselfWork) {
    auto results = client_->Run(
        "CREATE TABLE #scratch (n int); INSERT INTO #scratch VALUES (1), (2), (3);\n"
        "DECLARE @total int, @top nvarchar(40);\n"
        "SELECT @total = SUM(n) FROM #scratch;\n"
        "SELECT @top = Customer FROM Orders ORDER BY Id;\n"
        "SELECT @total AS total, @top AS last_customer;\n"
        "ALTER TABLE Orders ADD Note nvarchar(20) NULL;\n"
        "UPDATE Orders SET Note = N'n' + Customer WHERE Id = 1;\n"
        "SELECT Note FROM Orders WHERE Id = 1;\n"
        "CREATE INDEX IX_Orders_Customer ON dbo.Orders (Customer);\n"
        "DROP INDEX IX_Orders_Customer ON dbo.Orders;\n"
        "SELECT COUNT(*) FROM sys.indexes WHERE name = 'IX_Orders_Customer';\n"
        "TRUNCATE TABLE #scratch;\n"
        "SELECT COUNT(*) FROM #scratch");
    std::vector<OdbcResult> sets;
    for (auto& r : results)
        if (!r.columns.empty()) sets.push_back(r);
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(sets[0].rows.at(0), (std::vector<std::optional<std::string>>{"6", "Cy"}));
    EXPECT_EQ(Column(sets[1], 0), (std::vector<std::string>{"nAnn"}));
    EXPECT_EQ(Column(sets[2], 0), (std::vector<std::string>{"0"}));
    EXPECT_EQ(Column(sets[3], 0), (std::vector<std::string>{"0"}));
    // A temporary table belongs to its session.
    OdbcClient other(OdbcClient::ConnectionString(server_.Port(), TdsTestServer::kUser, TdsTestServer::kPassword));
    try {
        other.Run("SELECT * FROM #scratch");
        ADD_FAILURE() << "another session saw #scratch";
    } catch (const OdbcError& e) {
        EXPECT_EQ(e.Native(), 208);
    }
}

TEST_F(OdbcBatch, BoundParametersRunThroughSpExecuteSql) {
    // FreeTDS sends bound parameters as an RPC call of sp_executesql.
    OdbcResult r = client_->QueryWithParameters(
        "SELECT Customer, Total FROM Orders WHERE Id >= ? AND Customer <> ? ORDER BY Id", 2, "Cy");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0], (std::vector<std::optional<std::string>>{"Bob", "20.00"}));
    EXPECT_EQ(r.sqlTypes[1], SQL_NUMERIC);
}

TEST_F(OdbcBatch, InsertOrUpdateWithBoundParametersAsDatabaseWritersSendIt) {
    client_->Run("CREATE TABLE dbo.Events (Id bigint PRIMARY KEY, Name nvarchar(40), At datetime2(3), Score float, Tag nvarchar(10))");
    const std::string upsert =
        "if not exists (select 1 from [dbo].[Events] where [Id]=?) "
        "insert into [dbo].[Events] ([Id],[Name],[At],[Score],[Tag]) values (?,?,convert(datetime2,?),?,?) "
        "else update [dbo].[Events] set [Name]=?,[At]=convert(datetime2,?),[Score]=?,[Tag]=? where [Id]=?";
    SQL_TIMESTAMP_STRUCT first{2024, 2, 29, 13, 14, 15, 123000000};
    SQL_TIMESTAMP_STRUCT second{1999, 12, 31, 23, 59, 59, 0};
    auto bind = [&](long long id, const std::string& name, const SQL_TIMESTAMP_STRUCT& at, double score) {
        return std::vector<OdbcParameter>{id, id, name, at, score, std::monostate{}, name, at, score, std::monostate{}, id};
    };
    client_->RunWithParameters(upsert, bind(7, "caf\xC3\xA9", first, 1.5));   // inserts
    client_->RunWithParameters(upsert, bind(8, "other", first, 2.0));            // inserts
    client_->RunWithParameters(upsert, bind(7, "renamed", second, -0.25));       // updates
    OdbcResult r = client_->Query("SELECT Id, Name, At, Score, Tag FROM dbo.Events ORDER BY Id");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0], (std::vector<std::optional<std::string>>{"7", "renamed", "1999-12-31 23:59:59.000", "-0.25", std::nullopt}));
    EXPECT_EQ(r.rows[1], (std::vector<std::optional<std::string>>{"8", "other", "2024-02-29 13:14:15.123", "2", std::nullopt}));
}

TEST_F(OdbcBatch, DatesAndTimesCompareByValueAsInSqlServer) {
    // FreeTDS sends every bound timestamp as datetime2(7): it must still find
    // a datetime2(3) or a datetime stored with three digits, as SQL Server does.
    client_->Run("CREATE TABLE dbo.Stamps (At datetime2(3) PRIMARY KEY, Legacy datetime, Offset datetimeoffset(7), "
                 "Clock time(3), N int)");
    client_->Run("INSERT INTO dbo.Stamps VALUES ('2024-02-29 13:14:15.125', '2024-02-29 13:14:15.003', "
                 "'2024-02-29 13:14:15.1234567 +05:30', '13:14:15.125', 1), "
                 "('2024-02-29T13:14:15.126', '2024-02-29 13:14:15.007', '2024-02-29 08:44:15.1234568 +01:00', "
                 "'13:14:15.126', 2)");
    SQL_TIMESTAMP_STRUCT at{2024, 2, 29, 13, 14, 15, 125000000};
    SQL_TIMESTAMP_STRUCT legacy{2024, 2, 29, 13, 14, 15, 7000000};
    auto found = [&](const std::string& sql, const std::vector<OdbcParameter>& parameters) {
        return Column(client_->RunWithParameters(sql, parameters).at(0), 0);
    };
    EXPECT_EQ(found("SELECT N FROM Stamps WHERE At = ?", {at}), std::vector<std::string>{"1"});
    EXPECT_EQ(found("SELECT N FROM Stamps WHERE Legacy = ?", {legacy}), std::vector<std::string>{"2"});
    EXPECT_EQ(found("SELECT N FROM Stamps WHERE At = ?", {std::string("2024-02-29T13:14:15.126")}),
              std::vector<std::string>{"2"}) << "a T or a space, three digits or seven";
    EXPECT_EQ(found("SELECT N FROM Stamps WHERE Offset = ?", {std::string("2024-02-29 07:44:15.1234568 +00:00")}),
              std::vector<std::string>{"2"}) << "an offset counts as its UTC instant";
    EXPECT_EQ(found("SELECT N FROM Stamps WHERE Clock = ?", {std::string("13:14:15.1250000")}),
              std::vector<std::string>{"1"});
    EXPECT_EQ(Column(client_->Query("SELECT N FROM Stamps ORDER BY Offset DESC"), 0),
              (std::vector<std::string>{"2", "1"})) << "07:44:15.1234568 UTC is the later, whatever the local clocks";
    try {
        client_->Run("INSERT INTO dbo.Stamps (At, N) VALUES ('2024-02-29 13:14:15.1250000', 3)");
        ADD_FAILURE() << "the same moment in other digits was taken for another key";
    } catch (const OdbcError& e) {
        EXPECT_EQ(e.Native(), 2627);
    }
}

TEST_F(OdbcBatch, PreparedStatementsRunOncePerExecute) {
    // The driver prepares with sp_prepexec and runs again with sp_execute and the handle.
    client_->ExecutePrepared("INSERT INTO Orders (Id, Customer, Total) VALUES (?, ?, 1)",
                             {{10, "Ten"}, {11, "Eleven"}, {12, "Tw\xC3\xA9lve"}});
    auto found = client_->ExecutePrepared("SELECT Customer FROM Orders WHERE Id >= ? AND Customer <> ? ORDER BY Id",
                                          {{11, "x"}, {2, "Ten"}});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(Column(found[0], 0), (std::vector<std::string>{"Eleven", "Tw\xC3\xA9lve"}));
    EXPECT_EQ(Column(found[1], 0), (std::vector<std::string>{"Bob", "Cy", "Eleven", "Tw\xC3\xA9lve"}));
}

TEST_F(OdbcBatch, OtherProceduresAreRefusedWithAClearError) {
    try {
        client_->Columns("dbo", "Orders");  // the driver calls sp_columns
        ADD_FAILURE() << "sp_columns accepted";
    } catch (const OdbcError& e) {
        EXPECT_NE(std::string(e.what()).find("The procedure 'sp_columns' is not supported"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Column(client_->Query("SELECT Customer FROM Orders WHERE Id = 2"), 0), (std::vector<std::string>{"Bob"}));
}

}  // namespace
}  // namespace stilbrook::tds::testing
