#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sqlserver/MsSqlTableCreator.h"
#include "sqlserver/TableInfo.h"
#include "tools/TableDesign.h"

namespace stilbrook {
namespace {

using Names = std::vector<std::string>;

class TableDesignTest : public ::testing::Test {
protected:
    TableDesignTest() { creator_.Initialize(); }

    static Names Types(const TTableDesign& design) {
        Names types;
        for (const auto& column : design.Columns) types.push_back(column.Type);
        return types;
    }
    static Names ColumnNames(const TTableDesign& design) {
        Names names;
        for (const auto& column : design.Columns) names.push_back(column.Name);
        return names;
    }

    TMsSqlTableCreator creator_;
};

TEST_F(TableDesignTest, AColumnListBecomesRowsWithTheCreatorsNamesAndTheDefaultType) {
    TTableDesign design = TTableDesign::FromColumns(
        creator_, {{"order id", "int"}, {"customers.customer.name", ""}, {"Order_ID", "bigint"}, {"(note)", "ntext"}});
    EXPECT_EQ(ColumnNames(design), (Names{"order_id", "customer_name", "Order_ID_001", "note"}));
    EXPECT_EQ(Types(design), (Names{"int", "nvarchar(255)", "bigint", "ntext"}));
    EXPECT_EQ(design.Columns[1].DetectedType, "nvarchar(255)");
    for (const auto& column : design.Columns) {
        EXPECT_TRUE(column.Default.empty());
        EXPECT_FALSE(column.NotNull || column.PrimaryKey || column.AutoIncrement) << column.Name;
    }
}

TEST_F(TableDesignTest, ATableOfTheCatalogueKeepsItsDefaultsFlagsAndIndexes) {
    TTableInfo info;
    info.SchemaName = "sales";
    info.TableName = "order items";
    info.Columns = {"id", "code", "note"};
    info.ColumnTypes.SetValue("id", "int");
    info.ColumnTypes.SetValue("code", "char(5)");
    info.ColumnRequired.SetValue("id", "-1");
    info.ColumnRequired.SetValue("code", "0");
    info.PrimaryKey.SetValue("id", "-1");
    info.Identity.SetValue("id", "-1");
    info.Defaults.SetValue("code", "('X')");
    info.AddIndexColumn("ux_code_note", "code");
    info.AddIndexColumn("ux_code_note", "note");
    info.IndexKinds.SetValue("ux_code_note", "UNIQUE");

    TTableDesign design = TTableDesign::FromTableInfo(creator_, info);
    EXPECT_EQ(design.Schema, "sales");
    EXPECT_EQ(design.TableName, "order_items");
    EXPECT_EQ(Types(design), (Names{"int", "char(5)", "nvarchar(255)"}));
    EXPECT_EQ(design.Columns[0], (TTableDesignColumn{"id", "int", "", true, true, true, "int"}));
    EXPECT_EQ(design.Columns[1], (TTableDesignColumn{"code", "char(5)", "('X')", false, false, false, "char(5)"}));
    EXPECT_EQ(design.Indexes, (std::vector<TTableDesignIndex>{{"ux_code_note", "code,note", "UNIQUE"}}));
}

TEST_F(TableDesignTest, TheTableInfoForTheCreatorHoldsTrimmedTextsInRowOrder) {
    TTableDesign design;
    design.Schema = " dbo ";
    design.TableName = " orders ";
    design.Columns = {{" id ", " int ", "", true, true, true, "int"},
                      {"status", "varchar(20)", " new ", true, false, false, ""},
                      {"total", "money", "", false, false, false, ""}};
    design.Indexes = {{" ix_status ", "status , total", "NON_UNIQUE"}};
    std::unique_ptr<TTableInfo> info = design.ToTableInfo();
    EXPECT_EQ(info->SchemaName, "dbo");
    EXPECT_EQ(info->TableName, "orders");
    EXPECT_EQ(info->Columns, (Names{"id", "status", "total"}));
    EXPECT_EQ(info->ColumnTypes.Lines(), (Names{"id=int", "status=varchar(20)", "total=money"}));
    EXPECT_EQ(info->ColumnRequired.Lines(), (Names{"id=-1", "status=-1", "total=0"}));
    EXPECT_EQ(info->PrimaryKey.Lines(), (Names{"id=-1", "status=0", "total=0"}));
    EXPECT_EQ(info->Identity.Lines(), (Names{"id=-1", "status=0", "total=0"}));
    EXPECT_EQ(info->Defaults.Value("status"), "new");
    EXPECT_EQ(info->IndexColumns.Lines(), (Names{"ix_status=status,total"}));
    EXPECT_EQ(info->IndexKinds.Lines(), (Names{"ix_status=NON_UNIQUE"}));

    creator_.SetDesign(info.get());
    creator_.BuildSql();
    EXPECT_EQ(creator_.GetSqlText(),
              "create table [dbo].[orders] (\r\n"
              "[id] int not null  IDENTITY,\r\n"
              "[status] varchar(20) DEFAULT 'new'  not null ,\r\n"
              "[total] money,\r\n"
              "CONSTRAINT pk_orders PRIMARY KEY([id])\r\n"
              ")\r\n"
              "create index ix_status on [dbo].[orders] ([status],[total])\r\n");
}

TEST_F(TableDesignTest, ATypeModeSetsEveryRowAndAutoDetectGivesEachItsOwnBack) {
    ASSERT_EQ(creator_.TypeModes, (Names{"nvarchar(255)", "[n]text, [n]varchar(max)"}));
    TTableDesign design = TTableDesign::FromColumns(creator_, {{"id", "int"}, {"name", "varchar(40)"}, {"note", ""}});
    design.Columns.push_back({"added", "bit", "", false, false, false, ""});

    design.ApplyTypeMode(creator_, "nvarchar(255)");
    EXPECT_EQ(Types(design), (Names{"nvarchar(255)", "nvarchar(255)", "nvarchar(255)", "nvarchar(255)"}));
    design.ApplyTypeMode(creator_, "[n]text, [n]varchar(max)");
    EXPECT_EQ(Types(design), (Names{"nvarchar(MAX)", "nvarchar(MAX)", "nvarchar(MAX)", "nvarchar(MAX)"}));
    design.ApplyTypeMode(creator_, TTableDesign::kAutoDetect);
    EXPECT_EQ(Types(design), (Names{"int", "varchar(40)", "nvarchar(255)", "nvarchar(MAX)"}))
        << "a row the user added has no type of its own to go back to";
}

TEST_F(TableDesignTest, ModeTypesAreTypesTheCreatorOffers) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Auto Detect", ""}, {"nvarchar(255)", "nvarchar(255)"}, {"NVARCHAR(max)", "nvarchar(MAX)"},
        {"[n]text, [n]varchar(max)", "nvarchar(MAX)"}, {"[n]text", "ntext"}};
    for (const auto& [mode, type] : cases) EXPECT_EQ(TTableDesign::ModeType(creator_, mode), type) << mode;
}

}  // namespace
}  // namespace stilbrook
