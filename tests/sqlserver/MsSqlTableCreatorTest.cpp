#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "TdsServerFixture.h"
#include "base/ConfigSettings.h"
#include "sqlserver/MsSqlDBDictionary.h"
#include "sqlserver/MsSqlTableCreator.h"
#include "sqlserver/TableInfo.h"
#include "sqlserver/UniSqlExecutor.h"

namespace stilbrook {
namespace {

using Names = std::vector<std::string>;

/// dbo.Orders: id (int, primary key, identity) and note (no type).
TTableInfo OrdersDesign() {
    TTableInfo design;
    design.SchemaName = "dbo";
    design.TableName = "Orders";
    design.Columns = {"id", "note"};
    design.ColumnTypes.SetValue("id", "int");
    design.PrimaryKey.SetValue("id", "-1");
    design.Identity.SetValue("id", "-1");
    return design;
}

std::unique_ptr<TMsSqlTableCreator> NewCreator() {
    auto creator = std::make_unique<TMsSqlTableCreator>();
    creator->Initialize();
    return creator;
}

TEST(MsSqlTableCreatorTest, TheOrdersExampleToTheCharacter) {
    TTableInfo design = OrdersDesign();
    auto creator = NewCreator();
    creator->SetDesign(&design);
    creator->BuildSql();
    EXPECT_EQ(creator->CreateSql,
              "create table [dbo].[Orders] (\r\n"
              "[id] int not null  IDENTITY,\r\n"
              "[note] nvarchar(255),\r\n"
              "CONSTRAINT pk_Orders PRIMARY KEY([id])\r\n"
              ")");
    EXPECT_TRUE(creator->IndexSqls.empty());
}

TEST(MsSqlTableCreatorTest, RepeatedColumnNamesGetNumberedSuffixesAndTheDefaultType) {
    TTableInfo design;
    design.SchemaName = "dbo";
    design.TableName = "Notes";
    design.Columns = {"Title", "title", "TITLE", "body"};
    design.ColumnTypes.SetValue("Title", "int");
    design.ColumnTypes.SetValue("body", "ntext");
    design.Defaults.SetValue("body", "it's");
    auto creator = NewCreator();
    creator->SetDesign(&design);
    creator->BuildSql();
    EXPECT_EQ(creator->CreateSql,
              "create table [dbo].[Notes] (\r\n"
              "[Title] int,\r\n"
              "[title_2] nvarchar(255),\r\n"
              "[TITLE_3] nvarchar(255),\r\n"
              "[body] ntext DEFAULT 'it''s' \r\n"
              ")");
    EXPECT_EQ(creator->UsedNames, (Names{"Title", "title_2", "TITLE_3", "body"}));
}

TEST(MsSqlTableCreatorTest, IndexesWithAKeyColumnAreSkippedAndOthersWritten) {
    TTableInfo design = OrdersDesign();
    design.Columns.push_back("code");
    design.ColumnTypes.SetValue("code", "varchar(10)");
    design.IndexColumns.SetValue("ix key", "id,code");
    design.IndexKinds.SetValue("ix key", "NON_UNIQUE");
    design.IndexColumns.SetValue("ux.code", "code");
    design.IndexKinds.SetValue("ux.code", "UNIQUE");
    auto creator = NewCreator();
    creator->SetDesign(&design);
    creator->BuildSql();
    EXPECT_EQ(creator->IndexSqls, (Names{"create unique index ux_code on [dbo].[Orders] ([code])"}));
    // A column alone in a unique index becomes NOT NULL.
    EXPECT_NE(creator->CreateSql.find("[code] varchar(10) not null ,"), std::string::npos) << creator->CreateSql;
    EXPECT_EQ(creator->GetSqlText(), creator->CreateSql + "\r\n" + creator->IndexSqls[0] + "\r\n");
}

TEST(MsSqlTableCreatorTest, KeyAndIndexNamesThatAreNotPlainIdentifiersAreQuoted) {
    TTableInfo design = OrdersDesign();
    design.TableName = "Orders-2024";
    design.Columns.push_back("code");
    design.IndexColumns.SetValue("ix;drop table t", "code");
    design.IndexKinds.SetValue("ix;drop table t", "NON_UNIQUE");
    design.IndexColumns.SetValue("ix_code", "code");
    design.IndexKinds.SetValue("ix_code", "NON_UNIQUE");
    auto creator = NewCreator();
    creator->SetDesign(&design);
    creator->BuildSql();
    EXPECT_NE(creator->CreateSql.find("CONSTRAINT pk_Orders_2024 PRIMARY KEY([id])"), std::string::npos)
        << creator->CreateSql;
    EXPECT_EQ(creator->IndexSqls, (Names{"create index [ix;droptablet] on [dbo].[Orders-2024] ([code])",
                                         "create index ix_code on [dbo].[Orders-2024] ([code])"}));
    design.TableName = "x'];drop table t";
    creator->BuildSql();
    EXPECT_NE(creator->CreateSql.find("CONSTRAINT [pk_x']];droptablet] PRIMARY KEY([id])"), std::string::npos)
        << creator->CreateSql;
}

TEST(MsSqlTableCreatorTest, ARepeatedIndexNameGetsANumberedEnding) {
    TTableInfo design = OrdersDesign();
    design.Columns = {"id", "a", "b"};
    design.IndexColumns.SetValue("ix ab", "a");
    design.IndexKinds.SetValue("ix ab", "NON_UNIQUE");
    design.IndexColumns.SetValue("ixab", "b");
    design.IndexKinds.SetValue("ixab", "NON_UNIQUE");
    auto creator = NewCreator();
    creator->SetDesign(&design);
    creator->BuildSql();
    ASSERT_EQ(creator->IndexSqls.size(), 2u);
    EXPECT_EQ(creator->IndexSqls[0], "create index ixab on [dbo].[Orders] ([a])");
    // Both names come out as "ixab": the second loses its last three characters to "_" and a number.
    const std::regex renamed(R"(create index i_\d{1,2} on \[dbo\]\.\[Orders\] \(\[b\]\))");
    EXPECT_TRUE(std::regex_match(creator->IndexSqls[1], renamed)) << creator->IndexSqls[1];
}

TEST(MsSqlTableCreatorTest, TheConfiguredDefaultTypeReplacesTheBuiltInOne) {
    TConfigSettings settings;
    settings.DefaultFieldType = "varchar(100)";
    TConfigSettings saved = TConfigSettings::Current();
    TConfigSettings::SetCurrent(settings);
    auto creator = NewCreator();
    TConfigSettings::SetCurrent(saved);
    EXPECT_EQ(creator->DefaultType, "varchar(100)");
    EXPECT_EQ(creator->TypeModes, (Names{"nvarchar(255)", "[n]text, [n]varchar(max)"}));
    EXPECT_EQ(creator->DataTypes.size(), 29u);
    EXPECT_EQ(creator->DataTypes.front(), "bigint");
    EXPECT_EQ(creator->DataTypes.back(), "xml");
}

struct NormalizeCase {
    const char* name;
    const char* table;
    const char* field;
};

TEST(MsSqlTableCreatorTest, NamesAreNormalised) {
    const std::vector<NormalizeCase> cases = {
        {"Order Details", "Order_Details", "Order_Details"},
        {" [Sales]\"Report\" ", "SalesReport", "SalesReport"},
        {"price($)#", "price", "price"},
        {"a|b/c,d;e:f-g+h", "a_b_c_d_e_f_g_h", "a_b_c_d_e_f_g_h"},
        {"x<br>y", "x_y", "x_y"},
        {"q\xEF\xBC\x88" "1\xEF\xBC\x89", "q_1_", "q_1_"},
        {"orders.order.id", "orders_order_id", "order_id"},
        {"ship-to.to.zip", "ship_to_to_zip", "ship_to_zip"},
    };
    auto creator = NewCreator();
    for (const auto& c : cases) {
        EXPECT_EQ(creator->NormalizeTableName(c.name), c.table) << c.name;
        EXPECT_EQ(creator->NormalizeFieldName(c.name), c.field) << c.name;
    }
    EXPECT_EQ(creator->NormalizeFieldName(std::string(200, 'n')), std::string(128, 'n'));
    EXPECT_EQ(creator->NormalizeTableName(std::string(300, 't')), std::string(255, 't'));
}

TEST(MsSqlTableCreatorTest, ChecksNameTheOffendingCharacters) {
    auto creator = NewCreator();
    EXPECT_EQ(creator->CheckTableName("Orders"), "");
    EXPECT_EQ(creator->CheckTableName("Order Details"), "Table Name can not contain char \"    \".");
    EXPECT_EQ(creator->CheckFieldName("a(b)-c"), "Field Name can not contain char \" ( ) -  \".");
    EXPECT_EQ(creator->CheckIndexName(std::string(129, 'i')), "Index Name length can not > 128.");
    EXPECT_EQ(creator->CheckTableName(std::string(256, 't')), "Table Name length can not > 255.");
}

class MsSqlTableCreatorServerTest : public test::TdsServerFixture {};

TEST_F(MsSqlTableCreatorServerTest, RunCreatesTheTableAndItsIndexes) {
    TTableInfo design = OrdersDesign();
    design.Columns.push_back("code");
    design.ColumnTypes.SetValue("code", "varchar(10)");
    design.IndexColumns.SetValue("ix_code", "code");
    design.IndexKinds.SetValue("ix_code", "NON_UNIQUE");
    TUniSqlExecutor executor(Db());
    auto creator = NewCreator();
    creator->SetExecutor(&executor);
    creator->SetDesign(&design);
    ASSERT_TRUE(creator->Run());
    TMsSqlDBDictionary dictionary;
    dictionary.SetConnection(Db());
    auto info = dictionary.GetTableInfo("dbo", "Orders");
    EXPECT_EQ(info->Columns, (Names{"id", "note", "code"}));
    EXPECT_EQ(info->ColumnTypes.Lines(), (Names{"id=int", "note=nvarchar(255)", "code=varchar(10)"}));
    EXPECT_EQ(info->PrimaryKey.Lines(), (Names{"id=-1"}));
    EXPECT_EQ(info->Identity.Lines(), (Names{"id=-1"}));
    EXPECT_EQ(info->IndexColumns.Lines(), (Names{"ix_code=code"}));
}

}  // namespace
}  // namespace stilbrook
