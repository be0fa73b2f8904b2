#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sqlserver/MsSqlTableCreator.h"
#include "tools/TableDesign.h"
#include "tools/TableDesignCheck.h"

namespace stilbrook {
namespace {

using TPlace = TDesignProblem::TPlace;

TTableDesignColumn Column(const char* name, const char* type, bool key = false) {
    TTableDesignColumn column;
    column.Name = name;
    column.Type = type;
    column.PrimaryKey = key;
    return column;
}

/// A design that passes every check; each case spoils one thing.
TTableDesign GoodDesign() {
    TTableDesign design;
    design.Schema = "dbo";
    design.TableName = "orders";
    design.Columns = {Column("id", "int", true), Column("note", "ntext"), Column("total", "money")};
    design.Indexes = {{"ix_total", "total", "NON_UNIQUE"}, {"ux_note", "note", "UNIQUE"}};
    return design;
}

struct CheckCase {
    const char* What;
    void (*Spoil)(TTableDesign&);
    std::string Message;
    TPlace Place;
    int Row;
    bool Untick;
};

class TableDesignCheckTest : public ::testing::TestWithParam<CheckCase> {
protected:
    TableDesignCheckTest() { creator_.Initialize(); }
    TMsSqlTableCreator creator_;
};

TEST_P(TableDesignCheckTest, TheFirstFailureWins) {
    const CheckCase& c = GetParam();
    TTableDesign design = GoodDesign();
    c.Spoil(design);
    TDesignProblem problem = TTableDesignCheck(creator_).Check(design);
    EXPECT_EQ(problem.Message, c.Message) << c.What;
    EXPECT_EQ(problem.Place, c.Place) << c.What;
    EXPECT_EQ(problem.Row, c.Row) << c.What;
    EXPECT_EQ(problem.UntickPrimaryKey, c.Untick) << c.What;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableDesignCheckTest,
    ::testing::Values(
        CheckCase{"a good design passes", [](TTableDesign&) {}, "", TPlace::None, -1, false},
        CheckCase{"a blank table name comes before everything",
                  [](TTableDesign& d) {
                      d.TableName = "  ";
                      d.Columns.clear();
                  },
                  "Please input Table Name", TPlace::TableName, -1, false},
        CheckCase{"the creator's table name rule",
                  [](TTableDesign& d) {
                      d.TableName = "order items";
                      d.Columns.clear();
                  },
                  "Table Name can not contain char \"    \".", TPlace::TableName, -1, false},
        CheckCase{"no columns", [](TTableDesign& d) { d.Columns.clear(); }, "No Field, Please add",
                  TPlace::ColumnsPage, -1, false},
        CheckCase{"a blank field name",
                  [](TTableDesign& d) {
                      d.Columns[1].Name = " ";
                      d.Columns[2].Type = "";
                  },
                  "Please input Field Name, Row: 2", TPlace::FieldName, 1, false},
        CheckCase{"the creator's field name rule",
                  [](TTableDesign& d) { d.Columns[2].Name = "unit(price)"; },
                  "Field Name can not contain char \" ( )  \". Row: 3", TPlace::FieldName, 2, false},
        CheckCase{"a missing type", [](TTableDesign& d) { d.Columns[2].Type = " "; },
                  "Please select Data Type, Row: 3", TPlace::DataType, 2, false},
        CheckCase{"a key on a type that cannot be one",
                  [](TTableDesign& d) { d.Columns[1].PrimaryKey = true; },
                  "can not set primary key to data type ntext", TPlace::DataType, 1, true},
        CheckCase{"a key on a type named in another letter case",
                  [](TTableDesign& d) { d.Columns[0] = Column("id", "NVARCHAR(max)", true); },
                  "can not set primary key to data type NVARCHAR(max)", TPlace::DataType, 0, true},
        CheckCase{"rows 1 and 3 with one name",
                  [](TTableDesign& d) { d.Columns[2].Name = " id "; },
                  "Duplicate column name \"id\" at row 1 and row 3", TPlace::FieldName, 2, false},
        CheckCase{"names compare ignoring case", [](TTableDesign& d) { d.Columns[2].Name = "Note"; },
                  "Duplicate column name \"Note\" at row 2 and row 3", TPlace::FieldName, 2, false},
        CheckCase{"an earlier row's fault is found before a later duplicate",
                  [](TTableDesign& d) {
                      d.Columns[1].Type = "";
                      d.Columns[2].Name = "id";
                  },
                  "Please select Data Type, Row: 2", TPlace::DataType, 1, false},
        CheckCase{"column faults come before index faults",
                  [](TTableDesign& d) {
                      d.Columns[2].Type = "";
                      d.Indexes[0].Name = "";
                  },
                  "Please select Data Type, Row: 3", TPlace::DataType, 2, false},
        CheckCase{"a blank index name", [](TTableDesign& d) { d.Indexes[1].Name = " "; },
                  "Please input Index Name, Row: 2", TPlace::IndexName, 1, false},
        CheckCase{"the creator's index name rule", [](TTableDesign& d) { d.Indexes[0].Name = "ix-total"; },
                  "Index Name can not contain char \" -  \". Row: 1", TPlace::IndexName, 0, false},
        CheckCase{"an index without columns", [](TTableDesign& d) { d.Indexes[1].Columns = "  "; },
                  "Please input Columns, Row: 2", TPlace::IndexColumns, 1, false},
        CheckCase{"two indexes with one name", [](TTableDesign& d) { d.Indexes[1].Name = "IX_total"; },
                  "Duplicate index name \"IX_total\" at row 1 and row 2", TPlace::IndexName, 1, false}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return "Case" + std::to_string(info.index); });

TEST(TableDesignCheckKeyTypes, OnlyTheLargeTypesAreRefusedAsKeys) {
    TMsSqlTableCreator creator;
    creator.Initialize();
    TTableDesignCheck check(creator);
    for (const char* type : {"image", "text", "ntext", "xml", "sql_variant", "varchar(MAX)", "nvarchar(max)"}) {
        EXPECT_FALSE(check.AllowsKey(type)) << type;
    }
    for (const char* type : {"int", "bigint", "nvarchar(255)", "char(255)", "uniqueidentifier", "binary(50)"}) {
        EXPECT_TRUE(check.AllowsKey(type)) << type;
    }
}

}  // namespace
}  // namespace stilbrook
