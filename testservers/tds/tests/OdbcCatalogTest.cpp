// The catalog views a SQL Server client reads to discover tables, columns,
// keys and indexes, for objects created with SQL Server DDL.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "OdbcClient.h"
#include "TdsTestServer.h"

namespace stilbrook::tds::testing {
namespace {

using Row = std::vector<std::optional<std::string>>;

// Joins the cells of a row with a bar and writes NULL for a missing value, so the cells sales,
// null and 5 become sales|NULL|5. The expected lists in the tests are written in this form.
std::string Flat(const Row& row) {
    std::string s;
    for (const auto& v : row) s += (s.empty() ? "" : "|") + v.value_or("NULL");
    return s;
}

// Keeps the rows in the order they arrived, so a comparison with an expected list checks row order
// as well as content.
std::vector<std::string> Flat(const OdbcResult& r) {
    std::vector<std::string> out;
    for (const auto& row : r.rows) out.push_back(Flat(row));
    return out;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own server and
// freshly created objects. Rows inserted or tables dropped in one test are not seen by the next.
class OdbcCatalog : public ::testing::Test {
protected:
    void SetUp() override {
        client_ = std::make_unique<OdbcClient>(
            OdbcClient::ConnectionString(server_.Port(), TdsTestServer::kUser, TdsTestServer::kPassword, "Shop"));
        // The objects are chosen to differ where the catalog must tell them apart: a clustered and
        // a nonclustered primary key, a unique constraint, an index with a descending key and an
        // included column, and a view. Run steps through the result of every statement in the
        // batch, so an error in a later statement still throws here and not in the test body.
        client_->Run(
            "CREATE SCHEMA sales;\n"
            "CREATE TABLE sales.Customer (\n"
            "  CustomerId int IDENTITY(100,10) NOT NULL,\n"
            "  Email nvarchar(200) NOT NULL,\n"
            "  Name nvarchar(max) NULL,\n"
            "  Balance decimal(12,3) DEFAULT ((0)),\n"
            "  Created datetime2(3) NOT NULL DEFAULT (getdate()),\n"
            "  Code char(4),\n"
            "  CONSTRAINT PK_Customer PRIMARY KEY CLUSTERED (CustomerId ASC),\n"
            "  CONSTRAINT UQ_Customer_Email UNIQUE NONCLUSTERED (Email))\n"
            "CREATE NONCLUSTERED INDEX IX_Customer_Name_Code ON sales.Customer (Code DESC, Created) INCLUDE (Name)\n"
            "CREATE TABLE dbo.Note (Id bigint PRIMARY KEY NONCLUSTERED, Body text, Raw varbinary(16))\n"
            "CREATE VIEW dbo.NoteIds AS SELECT Id FROM Note");
    }

    // Declared before client_ so that it is destroyed after it: the client disconnects while the
    // server object still exists.
    TdsTestServer server_;
    std::unique_ptr<OdbcClient> client_;
};

// Lengths in this view count characters, so nvarchar(200) reports 200, and nvarchar(max) reports
// -1. Columns declared without NULL or NOT NULL, such as Balance and Code, must come out as
// nullable.
TEST_F(OdbcCatalog, InformationSchemaColumnsDescribesEachColumn) {
    OdbcResult r = client_->Query(
        "SELECT TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, DATA_TYPE, "
        "CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, IS_NULLABLE, COLUMN_DEFAULT "
        "FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'Customer' ORDER BY ORDINAL_POSITION");
    // The default text keeps the parentheses it was declared with, ((0)) and (getdate()).
    // Precision and scale are filled for int and decimal and stay null for the character and date
    // types.
    EXPECT_EQ(Flat(r), (std::vector<std::string>{
                           "Shop|sales|Customer|CustomerId|1|int|NULL|10|0|NO|NULL",
                           "Shop|sales|Customer|Email|2|nvarchar|200|NULL|NULL|NO|NULL",
                           "Shop|sales|Customer|Name|3|nvarchar|-1|NULL|NULL|YES|NULL",
                           "Shop|sales|Customer|Balance|4|decimal|NULL|12|3|YES|((0))",
                           "Shop|sales|Customer|Created|5|datetime2|NULL|NULL|NULL|NO|(getdate())",
                           "Shop|sales|Customer|Code|6|char|4|NULL|NULL|YES|NULL",
                       }));
}

TEST_F(OdbcCatalog, TablesSchemasAndDatabasesAreListed) {
    // The view is listed next to the tables here and is told apart by TABLE_TYPE alone.
    EXPECT_EQ(Flat(client_->Query("SELECT TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE FROM INFORMATION_SCHEMA.TABLES "
                                  "ORDER BY TABLE_SCHEMA, TABLE_NAME")),
              (std::vector<std::string>{"dbo|Note|BASE TABLE", "dbo|NoteIds|VIEW", "sales|Customer|BASE TABLE"}));
    EXPECT_EQ(Flat(client_->Query("SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA ORDER BY SCHEMA_NAME")),
              (std::vector<std::string>{"dbo", "sales"}));
    // Shop sorts ahead of master because the expected order places upper case letters before lower
    // case ones.
    EXPECT_EQ(Flat(client_->Query("SELECT name FROM master.dbo.sysdatabases ORDER BY name")),
              (std::vector<std::string>{"Shop", "master"}));
    // The type code is two characters wide, so U and V arrive with a trailing blank. Sorting is by
    // object name and not by schema, which puts sales.Customer first.
    EXPECT_EQ(Flat(client_->Query("SELECT s.name, o.name, o.type, o.type_desc FROM sys.objects o "
                                  "JOIN sys.schemas s ON s.schema_id = o.schema_id ORDER BY o.name")),
              (std::vector<std::string>{"sales|Customer|U |USER_TABLE", "dbo|Note|U |USER_TABLE", "dbo|NoteIds|V |VIEW"}));
    EXPECT_EQ(Flat(client_->Query("SELECT v.name, SCHEMA_NAME(v.schema_id) FROM sys.views v")),
              (std::vector<std::string>{"NoteIds|dbo"}));
    // NoteIds must be absent: sys.tables leaves out views, while sys.objects above returns them.
    EXPECT_EQ(Flat(client_->Query("SELECT name FROM sys.tables ORDER BY name")), (std::vector<std::string>{"Customer", "Note"}));
}

TEST_F(OdbcCatalog, DriverTableListSeparatesTablesAndViews) {
    // SQLTables: the driver asks the server's sp_tables.
    auto names = [](const OdbcResult& r) {
        std::vector<std::string> out;
        // SQLTables returns catalog, schema, name and type in that order, so indexes 1 to 3 pick
        // the last three. The catalog at index 0 is left out of the comparison.
        for (const auto& row : r.rows) out.push_back(row[1].value_or("") + "." + row[2].value_or("") + ":" + row[3].value_or(""));
        return out;
    };
    EXPECT_EQ(names(client_->Tables("dbo", "TABLE")), (std::vector<std::string>{"dbo.Note:TABLE"}));
    EXPECT_EQ(names(client_->Tables("dbo", "VIEW")), (std::vector<std::string>{"dbo.NoteIds:VIEW"}));
    // The percent sign is a pattern that matches any schema. The type filter still applies, so
    // NoteIds stays out of the list.
    EXPECT_EQ(names(client_->Tables("%", "TABLE")), (std::vector<std::string>{"dbo.Note:TABLE", "sales.Customer:TABLE"}));
}

TEST_F(OdbcCatalog, SysColumnsReportsTypesSizesAndIdentity) {
    // The join uses user_type_id because several types can share one system type id, as nvarchar
    // and sysname do. Joining on that id instead could return a column more than once.
    OdbcResult r = client_->Query(
        "SELECT c.name, t.name, c.max_length, c.precision, c.scale, c.is_nullable, c.is_identity "
        "FROM sys.columns c JOIN sys.types t ON t.user_type_id = c.user_type_id "
        "WHERE c.object_id = OBJECT_ID('sales.Customer') ORDER BY c.column_id");
    // max_length counts bytes, unlike the character count in INFORMATION_SCHEMA: nvarchar(200) is
    // 400 here and char(4) is 4. A decimal of precision 12 takes 9 bytes. For datetime2(3) the
    // precision 23 is the printed width: 19 characters up to the seconds, a point and 3 digits.
    EXPECT_EQ(Flat(r), (std::vector<std::string>{
                           "CustomerId|int|4|10|0|0|1",
                           "Email|nvarchar|400|0|0|0|0",
                           "Name|nvarchar|-1|0|0|1|0",
                           "Balance|decimal|9|12|3|1|0",
                           "Created|datetime2|7|23|3|0|0",
                           "Code|char|4|0|0|1|0",
                       }));
}

TEST_F(OdbcCatalog, IndexJoinShowsKeysUniquenessAndIncludedColumns) {
    // The join a SQL Server client uses to find primary keys and indexes.
    OdbcResult r = client_->Query(
        "SELECT i.name, i.index_id, i.type, i.is_unique, i.is_primary_key, c.name, ic.key_ordinal, "
        "ic.is_descending_key, ic.is_included_column "
        "FROM sys.indexes i "
        "JOIN sys.index_columns ic ON ic.object_id = i.object_id AND ic.index_id = i.index_id "
        "JOIN sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id "
        "JOIN sys.tables t ON t.object_id = i.object_id "
        "WHERE t.name = 'Customer' AND SCHEMA_NAME(t.schema_id) = 'sales' "
        "ORDER BY i.index_id, ic.index_column_id");
    // Index id 1 belongs to the clustered index and nonclustered ones count from 2; the type
    // column uses 1 and 2 for the same distinction. Key columns are numbered from 1 in key order,
    // so Code is 1 and Created is 2, while the included column Name has key ordinal 0. The
    // descending flag is set for Code alone.
    EXPECT_EQ(Flat(r), (std::vector<std::string>{
                           "PK_Customer|1|1|1|1|CustomerId|1|0|0",
                           "UQ_Customer_Email|2|2|1|0|Email|1|0|0",
                           "IX_Customer_Name_Code|3|2|0|0|Code|1|1|0",
                           "IX_Customer_Name_Code|3|2|0|0|Created|2|0|0",
                           "IX_Customer_Name_Code|3|2|0|0|Name|0|0|1",
                       }));
    // A table whose primary key is not clustered is a heap (index 0) plus its key index.
    EXPECT_EQ(Flat(client_->Query("SELECT i.index_id, i.type_desc, i.is_primary_key FROM sys.indexes i "
                                  "WHERE i.object_id = OBJECT_ID('dbo.Note') ORDER BY i.index_id")),
              (std::vector<std::string>{"0|HEAP|0", "2|NONCLUSTERED|1"}));
}

TEST_F(OdbcCatalog, KeyConstraintViewsNameThePrimaryKeyColumns) {
    // IX_Customer_Name_Code must not appear, since a plain index is not a constraint. The two
    // views are joined by constraint name alone, which is enough here because the names in the
    // fixture differ.
    EXPECT_EQ(Flat(client_->Query(
                  "SELECT tc.CONSTRAINT_NAME, tc.CONSTRAINT_TYPE, k.COLUMN_NAME, k.ORDINAL_POSITION "
                  "FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS tc JOIN INFORMATION_SCHEMA.KEY_COLUMN_USAGE k "
                  "ON k.CONSTRAINT_NAME = tc.CONSTRAINT_NAME WHERE tc.TABLE_NAME = 'Customer' ORDER BY 1")),
              (std::vector<std::string>{"PK_Customer|PRIMARY KEY|CustomerId|1", "UQ_Customer_Email|UNIQUE|Email|1"}));
}

TEST_F(OdbcCatalog, IdentityNumbersRowsFromSeedByIncrement) {
    // IDENTITY(100,10) gives the first row the seed, 100, and the second 100 + 10 = 110.
    client_->Run("INSERT INTO sales.Customer (Email) VALUES (N'a@x'); INSERT INTO sales.Customer (Email) VALUES (N'b@x')");
    // The value goes into the identity column with no SET IDENTITY_INSERT sent before it. It also
    // moves the counter: the next generated number is 500 + 10 = 510 and not 120.
    client_->Run("INSERT INTO sales.Customer (CustomerId, Email) VALUES (500, N'c@x')");  // explicit value
    client_->Run("INSERT INTO sales.Customer (Email) VALUES (N'd@x')");
    EXPECT_EQ(Flat(client_->Query("SELECT CustomerId, Email FROM sales.Customer ORDER BY CustomerId")),
              (std::vector<std::string>{"100|a@x", "110|b@x", "500|c@x", "510|d@x"}));
}

TEST_F(OdbcCatalog, NameFunctionsResolveObjectsAndSchemas) {
    // Covers a bracketed two-part name, a name that does not exist, and a schema name turned into
    // an id and back. OBJECT_ID yields null for the missing object, which the CASE turns into the
    // text none. SCHEMA_NAME without an argument gives the default schema, dbo.
    OdbcResult r = client_->Query(
        "SELECT DB_NAME(), SCHEMA_NAME(), OBJECT_NAME(OBJECT_ID('[sales].[Customer]')), "
        "CASE WHEN OBJECT_ID('dbo.Nope') IS NULL THEN 'none' END, SCHEMA_NAME(SCHEMA_ID('sales'))");
    EXPECT_EQ(Flat(r), (std::vector<std::string>{"Shop|dbo|Customer|none|sales"}));
}

TEST_F(OdbcCatalog, FollowsChangesMadeByOtherSessions) {
    // The same query text is sent again after each change, so an answer remembered from an earlier
    // run would fail the comparison.
    const std::string tables = "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = 'dbo' ORDER BY 1";
    // The condition index_id > 1 removes the heap entry with id 0, which a table without a
    // clustered index has, and leaves the nonclustered index.
    const std::string indexes = "SELECT name FROM sys.indexes WHERE object_id = OBJECT_ID('dbo.Late') AND index_id > 1";
    EXPECT_EQ(Flat(client_->Query(tables)), (std::vector<std::string>{"Note", "NoteIds"}));
    // A second connection to the same server and database. It makes all the changes while client_
    // does nothing but read, so the test covers what one session sees of another's DDL.
    OdbcClient other(OdbcClient::ConnectionString(server_.Port(), TdsTestServer::kUser, TdsTestServer::kPassword, "Shop"));
    other.Run("CREATE TABLE dbo.Late (Id int)");
    EXPECT_EQ(Flat(client_->Query(tables)), (std::vector<std::string>{"Late", "Note", "NoteIds"}));
    other.Run("CREATE INDEX IX_Late ON dbo.Late (Id)");
    EXPECT_EQ(Flat(client_->Query(indexes)), (std::vector<std::string>{"IX_Late"}));
    // Dropping the table must bring the list back to exactly what it was at the start.
    other.Run("DROP TABLE dbo.Late");
    EXPECT_EQ(Flat(client_->Query(tables)), (std::vector<std::string>{"Note", "NoteIds"}));
}

// The statements the product's SQL Server dictionary and reader send, word for word.
TEST_F(OdbcCatalog, DictionaryQueriesOfTheProductAnswer) {
    // Two rows from one VALUES list; the count and the top 1 query at the end of this test depend
    // on them.
    client_->Run("INSERT INTO sales.Customer (Email, Code) VALUES (N'a@x', 'A1'), (N'b@x', 'B2')");
    // Without ORDER BY the expected list fixes the order in which the server itself returns the
    // databases, master first. This differs from the sorted query in the test above.
    EXPECT_EQ(Flat(client_->Query("SELECT name AS DATABASENAME FROM master.dbo.sysdatabases")),
              (std::vector<std::string>{"master", "Shop"}));
    // The comparison is a plain inequality, so the underscore is no wildcard and dbo passes the
    // filter. The column is named in lower case inside left(), so names must resolve regardless of
    // case.
    EXPECT_EQ(Flat(client_->Query("select SCHEMA_NAME from INFORMATION_SCHEMA.SCHEMATA where left(schema_name,3)<>'db_'")),
              (std::vector<std::string>{"dbo", "sales"}));
    // No ORDER BY is sent, so the columns are expected in the order of their declaration.
    EXPECT_EQ(Flat(client_->Query(
                  "SELECT COLUMN_NAME, DATA_TYPE, COLUMN_DEFAULT, IS_NULLABLE, NUMERIC_PRECISION, NUMERIC_SCALE, "
                  "CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA='sales' and TABLE_NAME ='Customer'")),
              (std::vector<std::string>{"CustomerId|int|NULL|NO|10|0|NULL", "Email|nvarchar|NULL|NO|NULL|NULL|200",
                                        "Name|nvarchar|NULL|YES|NULL|NULL|-1", "Balance|decimal|((0))|YES|12|3|NULL",
                                        "Created|datetime2|(getdate())|NO|NULL|NULL|NULL", "Code|char|NULL|YES|NULL|NULL|4"}));
    // The filter on is_included_column drops Name, so the third index shows its two key columns
    // and nothing else.
    EXPECT_EQ(Flat(client_->Query(
                  "select i.is_unique,i.is_primary_key, i.name as IndexName, o.name as TableName,  co.[name] as ColumnName "
                  "from sys.indexes i  join sys.objects o on i.object_id = o.object_id join sys.schemas s on s.schema_id = "
                  "o.schema_id join sys.index_columns ic on ic.object_id = i.object_id  and ic.index_id = i.index_id join "
                  "sys.columns co on co.object_id = i.object_id  and co.column_id = ic.column_id where ic.is_included_column = 0 "
                  "and s.name='sales' and o.name='Customer'")),
              (std::vector<std::string>{"1|1|PK_Customer|Customer|CustomerId", "1|0|UQ_Customer_Email|Customer|Email",
                                        "0|0|IX_Customer_Name_Code|Customer|Code", "0|0|IX_Customer_Name_Code|Customer|Created"}));
    EXPECT_EQ(Flat(client_->Query(
                  "select c.name as column_name from sys.objects o inner join sys.columns c on o.object_id = c.object_id "
                  "join sys.schemas s on s.schema_id = o.schema_id where c.is_identity = 1 and s.name='sales' and o.name='Customer'")),
              (std::vector<std::string>{"CustomerId"}));
    EXPECT_EQ(Flat(client_->Query("select count(1) from (select * from [sales].[Customer]) a")), (std::vector<std::string>{"2"}));
    // Code is char(4), so A1 comes back padded with two blanks. The row expected first is the one
    // with the seed value 100.
    EXPECT_EQ(Flat(client_->Query("select top 1 [CustomerId], [Code] from [sales].[Customer]")), (std::vector<std::string>{"100|A1  "}));
}

}  // namespace
}  // namespace stilbrook::tds::testing
