#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TdsServerFixture.h"
#include "platform/Exceptions.h"
#include "sqlserver/MsSqlDBDictionary.h"
#include "sqlserver/TableInfo.h"
#include "sqlserver/UniConnection.h"

namespace stilbrook {
namespace {

using Names = std::vector<std::string>;

Names Sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

class MsSqlDBDictionaryTest : public test::TdsServerFixture {
protected:
    void SetUp() override {
        Run("create schema dbx\nGO\ncreate schema db_owner\nGO\n"
            "create table dbo.Customers (id int identity(1,1) not null primary key, name nvarchar(max) not null, "
            "code char(10) null default 'X', balance money, ratio decimal(18,2), email varchar(50), "
            "region nvarchar(20), photo varbinary(max))\n"
            "create unique index ux_email on dbo.Customers (email)\n"
            "create unique index ux_region_code on dbo.Customers (region, code)\n"
            "create index ix_balance on dbo.Customers (balance)\n"
            "create table dbo.Plain (a int, b nvarchar(10))\n"
            "create table dbo.[O'Brien] (v int)\n"
            "create table dbx.Other (x int)\n"
            "GO\n"
            "create view dbo.RichCustomers as select id, name from dbo.Customers where balance > 100\n");
        dictionary_.SetConnection(Db());
    }

    TMsSqlDBDictionary dictionary_;
};

TEST_F(MsSqlDBDictionaryTest, SchemasLeaveOutTheFixedRoleSchemas) {
    Names schemas = dictionary_.GetSchemas();
    EXPECT_NE(std::find(schemas.begin(), schemas.end(), "dbo"), schemas.end());
    EXPECT_NE(std::find(schemas.begin(), schemas.end(), "dbx"), schemas.end());
    EXPECT_EQ(std::find(schemas.begin(), schemas.end(), "db_owner"), schemas.end());
    EXPECT_EQ(dictionary_.GetDefaultSchema(), "dbo");
}

TEST_F(MsSqlDBDictionaryTest, TablesAndViewsOfASchema) {
    EXPECT_EQ(Sorted(dictionary_.GetTables("dbo")), (Names{"Customers", "O'Brien", "Plain"}));
    EXPECT_EQ(dictionary_.GetViews("dbo"), (Names{"RichCustomers"}));
    EXPECT_EQ(dictionary_.GetTables("dbx"), (Names{"Other"}));
    EXPECT_TRUE(dictionary_.GetViews("dbx").empty());
}

TEST_F(MsSqlDBDictionaryTest, FieldTypesFollowTheTypeTextRule) {
    EXPECT_EQ(dictionary_.GetFieldTypes("dbo", "Customers"),
              (Names{"id=int", "name=nvarchar(MAX)", "code=char(10)", "balance=money", "ratio=decimal(18,2)",
                     "email=varchar(50)", "region=nvarchar(20)", "photo=varbinary(MAX)"}));
}

TEST_F(MsSqlDBDictionaryTest, TableInfoHoldsKeysIdentityDefaultsAndIndexes) {
    auto info = dictionary_.GetTableInfo("dbo", "Customers");
    EXPECT_EQ(info->Columns, (Names{"id", "name", "code", "balance", "ratio", "email", "region", "photo"}));
    EXPECT_EQ(info->ColumnTypes.Value("name"), "nvarchar(MAX)");
    EXPECT_EQ(info->ColumnTypes.Value("ratio"), "decimal(18,2)");
    EXPECT_EQ(info->ColumnRequired.Lines(), (Names{"id=-1", "name=-1", "code=0", "balance=0", "ratio=0", "email=0",
                                                   "region=0", "photo=0"}));
    EXPECT_EQ(info->PrimaryKey.Lines(), (Names{"id=-1"}));
    EXPECT_EQ(info->Identity.Lines(), (Names{"id=-1"}));
    EXPECT_NE(info->Defaults.Value("code").find('X'), std::string::npos) << info->Defaults.Value("code");
    EXPECT_EQ(info->Defaults.Value("email"), "");
    // The primary-key index is in neither index list.
    EXPECT_EQ(Sorted(info->IndexColumns.Lines()),
              (Names{"ix_balance=balance", "ux_email=email", "ux_region_code=region,code"}));
    EXPECT_EQ(info->IndexKinds.Value("ux_email"), "UNIQUE");
    EXPECT_EQ(info->IndexKinds.Value("ux_region_code"), "UNIQUE");
    EXPECT_EQ(info->IndexKinds.Value("ix_balance"), "NON_UNIQUE");
}

TEST_F(MsSqlDBDictionaryTest, UniqueColumnsAreThoseThatAloneFormAUniqueIndex) {
    // The composite index (region, code) is left out; the key's own index counts.
    EXPECT_EQ(dictionary_.GetUniqueColumns("dbo", "Customers"), (Names{"id", "email"}));
    EXPECT_TRUE(dictionary_.GetUniqueColumns("dbo", "Plain").empty());
}

TEST_F(MsSqlDBDictionaryTest, ATableWithoutIndexesHasEmptyKeyAndIndexLists) {
    auto info = dictionary_.GetTableInfo("dbo", "Plain");
    EXPECT_EQ(info->Columns, (Names{"a", "b"}));
    EXPECT_TRUE(info->PrimaryKey.Empty());
    EXPECT_TRUE(info->IndexColumns.Empty());
    EXPECT_TRUE(info->IndexKinds.Empty());
    EXPECT_TRUE(info->Identity.Empty());
}

TEST_F(MsSqlDBDictionaryTest, TheGenericDescriptionForOldServersHasNoKeyOrIdentity) {
    // What servers that call themselves 2000 get: columns and every index, the key's own included.
    auto info = dictionary_.TUniDBDictionary::GetTableInfo("dbo", "Customers");
    EXPECT_EQ(info->Columns, (Names{"id", "name", "code", "balance", "ratio", "email", "region", "photo"}));
    EXPECT_EQ(info->ColumnTypes.Value("name"), "nvarchar(MAX)");
    EXPECT_EQ(info->ColumnRequired.Value("name"), "-1");
    EXPECT_EQ(info->ColumnRequired.Value("code"), "0");
    EXPECT_TRUE(info->PrimaryKey.Empty());
    EXPECT_TRUE(info->Identity.Empty());
    EXPECT_EQ(info->IndexColumns.Size(), 4u);
    EXPECT_EQ(info->IndexColumns.Value("ux_region_code"), "region,code");
    EXPECT_EQ(info->UniqueColumns(), (Names{"id", "email"}));
}

TEST_F(MsSqlDBDictionaryTest, AQuoteInANameCannotChangeTheCatalogueStatement) {
    EXPECT_EQ(dictionary_.GetFieldTypes("dbo", "O'Brien"), (Names{"v=int"}));
    EXPECT_EQ(dictionary_.GetTableInfo("dbo", "O'Brien")->Columns, (Names{"v"}));
    EXPECT_TRUE(dictionary_.GetFieldTypes("dbo", "x' or '1'='1").empty());
    EXPECT_TRUE(dictionary_.GetTables("x' or '1'='1").empty());
    EXPECT_TRUE(dictionary_.GetUniqueColumns("dbo", "x' or '1'='1").empty());
}

TEST_F(MsSqlDBDictionaryTest, ServerFactsAndStatements) {
    Names databases = dictionary_.GetDatabases();
    EXPECT_NE(std::find(databases.begin(), databases.end(), "master"), databases.end());
    EXPECT_NE(std::find(databases.begin(), databases.end(), TestDatabase()), databases.end());
    // tds-test-server answers "Microsoft SQL Server 2019 (RTM) - 15.0...": more than a year stands there.
    EXPECT_EQ(dictionary_.GetServerVersion(), 0);
    EXPECT_EQ(dictionary_.GetConnectionName(), "sa@127.0.0.1:" + std::to_string(Port()) + ":" + TestDatabase());
    EXPECT_EQ(dictionary_.GetProviderName(), "SQL Server");
    EXPECT_TRUE(dictionary_.IsServerDatabase());
    EXPECT_EQ(dictionary_.GetSelectAllSql("dbo", "Order Details"), "select * from [dbo].[Order Details]");
    EXPECT_EQ(dictionary_.GetDropTableSql("dbo", "Order Details"), "drop table [dbo].[Order Details]");
}

TEST_F(MsSqlDBDictionaryTest, ColumnTypesOfAResultAreItsServerTypeNamesWithoutARow) {
    Run("create table dbo.Kinds (id int, big bigint, small smallint, at datetime2, old datetime, born date, "
        "price money, name nvarchar(20))\n"
        "insert into dbo.Kinds values (1, 2, 3, '2024-05-01', '2024-05-01', '2024-05-01', 1.5, N'x')\n");
    auto text = [](const std::vector<TDBDictionary::TColumnType>& columns) {
        Names pairs;
        for (const auto& column : columns) pairs.push_back(column.Name + "=" + column.ServerType);
        return pairs;
    };
    EXPECT_EQ(text(dictionary_.ReadColumnTypes("select top 0 * from [dbo].[Kinds]")),
              (Names{"id=int", "big=bigint", "small=smallint", "at=datetime2", "old=datetime", "born=date",
                     "price=money", "name=nvarchar"}));
    EXPECT_EQ(text(dictionary_.ReadColumnTypes("select top 0 * from (select at as changed, id from dbo.Kinds) as q")),
              (Names{"changed=datetime2", "id=int"}));
    EXPECT_THROW(dictionary_.ReadColumnTypes("select top 0 * from [dbo].[NoSuchTable]"), EStilbrook);
}

TEST(MsSqlServerVersionTest, OnlyAWholeNumberBeforeTheFirstDashCounts) {
    const std::pair<const char*, int> cases[] = {
        {"Microsoft SQL Server  2000 - 8.00.2039 (Intel X86)", 2000},
        {"Microsoft SQL Server 2005 - 9.00.1399.06 (Intel X86)", 2005},
        {"Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64)", 0},
        {"PostgreSQL 15.4", 0},
        {"", 0},
    };
    for (const auto& [text, version] : cases) EXPECT_EQ(TUniDBDictionary::ParseServerVersion(text), version) << text;
}

}  // namespace
}  // namespace stilbrook
