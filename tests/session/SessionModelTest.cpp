#include "support/SessionFixture.h"
#include "engine/ConvertPlan.h"
#include "engine/DataReader.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertRowsSelectOptions.h"
#include "session/ConvertSession.h"
#include "session/ConvertTypeOptions.h"
#include "session/DestOptions.h"
#include "session/DestSetOptions.h"
#include "session/MongoCollectionDestOptions.h"
#include "session/MongoCollectionItemMapDestColumnOptions.h"
#include "session/NItemSourceSetOptions.h"
#include "session/NTo1ItemMapOptions.h"
#include "session/NToNItemMapOptions.h"
#include "session/QuerySourceOptions.h"
#include "session/SourceItemsOptions.h"
#include "session/SourceQueryOptions.h"
#include "session/SchemaChoiceOptions.h"
#include "session/SourceSetOptions.h"
#include "session/TableSourceOptions.h"

namespace stilbrook {
namespace {

using test::SessionFixture;

class SessionModelTest : public SessionFixture {
protected:
    std::unique_ptr<TConvertSession> NewSession(const std::string& convertType) {
        return factory_->NewSession(TConvertTypeOptions(convertType));
    }

    static TTableSourceOptions& TableSource(TConvertSession& session) {
        return dynamic_cast<TTableSourceOptions&>(session.SourceSet().SourceOptions());
    }

    static TMongoCollectionDestOptions& CollectionDest(TConvertSession& session) {
        return dynamic_cast<TMongoCollectionDestOptions&>(session.DestSet().DestOptions());
    }

    static void ChooseTables(TConvertSession& session, const std::vector<std::string>& tables) {
        auto& choice = dynamic_cast<TSchemaChoiceOptions&>(
            dynamic_cast<TNItemSourceSetOptions&>(session.SourceSet()).Choice());
        choice.ItemsOptions().SelectedItems = tables;
    }
};

TEST_F(SessionModelTest, ConvertTypeNamesTheShapeOfTheSession) {
    struct Case {
        const char* convertType;
        const char* sourceType;
        const char* destType;
        TSessionShape shape;
    };
    const Case cases[] = {
        {"TableToMongoCollection", "Table", "MongoCollection", TSessionShape::OneToOne},
        {"QueryToMongoCollection", "Query", "MongoCollection", TSessionShape::OneToOne},
        {"TableSetToMongoCollection", "TableSet", "MongoCollection", TSessionShape::NToOne},
        {"TableSetToMongoCollectionSet", "TableSet", "MongoCollectionSet", TSessionShape::NToN},
        {"TableToMongoCollectionSet", "Table", "MongoCollectionSet", TSessionShape::Invalid},
    };
    for (const auto& c : cases) {
        TConvertTypeOptions options(c.convertType);
        EXPECT_EQ(options.SourceType, c.sourceType);
        EXPECT_EQ(options.DestType, c.destType);
        EXPECT_EQ(options.Shape(), c.shape) << c.convertType;
    }
    EXPECT_EQ(TConvertTypeOptions("TableToMongoCollection").GetDescription(),
              "ConvertType: TableToMongoCollection, SourceType: Table, DestType: MongoCollection, "
              "SourceStoreType: ");
}

TEST_F(SessionModelTest, QuerySessionHasOneItemAndDescribesItsQuery) {
    auto session = NewSession("QueryToMongoCollection");
    auto& query = dynamic_cast<TQuerySourceOptions&>(session->SourceSet().SourceOptions());
    CollectionDest(*session).Collection = "people";
    EXPECT_EQ(session->GetItemCount(), 1);
    EXPECT_EQ(query.ItemName, "Data");

    std::string shortQuery(84, 'q');
    query.QueryOptions().Sql = shortQuery;
    EXPECT_EQ(session->GetDescription(), "From : " + shortQuery + "\r\nTo : Collection: people");

    std::string longQuery = std::string(80, 'a') + "bcdef";
    query.QueryOptions().Sql = longQuery;
    EXPECT_EQ(session->GetDescription(),
              "From : " + std::string(80, 'a') + " ...\r\nTo : Collection: people");
}

TEST_F(SessionModelTest, QueryStatementDropsOneTrailingSemicolon) {
    auto session = NewSession("QueryToMongoCollection");
    auto& query = dynamic_cast<TQuerySourceOptions&>(session->SourceSet().SourceOptions());
    query.QueryOptions().Sql = "  select * from [dbo].[orders];; \n";
    EXPECT_EQ(query.Statement(), "select * from [dbo].[orders];");
}

TEST_F(SessionModelTest, TableSourceSelectsTheChosenColumnsInQuotes) {
    auto session = NewSession("TableToMongoCollection");
    auto& source = TableSource(*session);
    source.SetSchema("dbo");
    source.SetItemName("Order Details");
    source.Refresh();
    EXPECT_EQ(source.AllColumns, (std::vector<std::string>{"order", "product"}));
    source.SelectedIndexes = {"1"};
    EXPECT_EQ(source.GetSelectSql(), "select [product] from [dbo].[Order Details]");
    EXPECT_EQ(source.GetItemDescription(), "DB: Shop, Table: dbo.Order Details");
    source.SetSchema("");
    EXPECT_EQ(source.GetItemDescription(), "DB: Shop, Table: Order Details");
}

TEST_F(SessionModelTest, PrepareConvertSelectsAllColumnsAndFillsTheTableStruct) {
    auto session = NewSession("TableToMongoCollection");
    auto& source = TableSource(*session);
    source.SetSchema("dbo");
    source.SetItemName("customers");
    source.PrepareConvert();
    EXPECT_EQ(source.SelectedIndexes, (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(source.TableStruct().GetFieldTypeList(),
              (std::vector<std::string>{"id=ftWideString", "name=ftWideString", "city=ftWideString"}));
    EXPECT_EQ(database_.Statements.back(), "select * from [dbo].[customers]");
    EXPECT_EQ(&source.DataReader(), source.Reader()) << "all columns in order: the reader itself";
    EXPECT_NE(source.GetDescription().find("Source Field DB Type:\r\nid=nvarchar(50)"),
              std::string::npos);
}

TEST_F(SessionModelTest, QueryReaderIsWindowedToTheSelectedColumnsByName) {
    database_.Queries["select * from [dbo].[customers]"] = "customers";
    auto session = NewSession("QueryToMongoCollection");
    auto& source = dynamic_cast<TQuerySourceOptions&>(session->SourceSet().SourceOptions());
    source.QueryOptions().Sql = "select * from [dbo].[customers]";
    source.Refresh();
    source.SelectedNames = {"city", "id", "gone"};
    TDataReader& reader = source.DataReader();
    EXPECT_NE(&reader, source.Reader());
    EXPECT_EQ(source.SelectedIndexes, (std::vector<std::string>{"2", "0", "-1"}));
    source.Reader()->Open();
    ASSERT_EQ(reader.GetColumnCount(), 3);
    EXPECT_EQ(reader.GetColumnName(0), "city");
    EXPECT_EQ(reader.GetValue(0), "city1");
    EXPECT_EQ(reader.GetValue(1), "id1");
    EXPECT_EQ(reader.GetValue(2), "");
    EXPECT_EQ(reader.GetColumnName(2), "");
}

TEST_F(SessionModelTest, TableReaderSelectsTheChosenColumnsItself) {
    auto session = NewSession("TableToMongoCollection");
    auto& source = TableSource(*session);
    source.SetSchema("dbo");
    source.SetItemName("customers");
    source.SelectedIndexes = {"2", "0"};
    source.SelectedNames = {"city", "id"};
    source.MapColumns = true;
    source.PrepareConvert();
    TDataReader& reader = source.DataReader();
    EXPECT_EQ(&reader, source.Reader());
    reader.Open();
    ASSERT_EQ(reader.GetColumnCount(), 2);
    EXPECT_EQ(reader.GetColumnName(0), "city");
    EXPECT_EQ(reader.GetValue(0), "city1");
    EXPECT_EQ(reader.GetValue(1), "id1");
}

TEST_F(SessionModelTest, SelectionBeyondTheSampledColumnsIsDropped) {
    auto session = NewSession("TableToMongoCollection");
    auto& source = TableSource(*session);
    source.SetSchema("sales");
    source.SetItemName("regions");
    source.SelectedIndexes = {"0", "5"};
    source.PrepareConvert();
    EXPECT_EQ(source.SelectedIndexes, (std::vector<std::string>{"0", "1"}));
}

TEST_F(SessionModelTest, ConfigItemHandsTheEngineThePlanOfTheItem) {
    auto session = NewSession("TableToMongoCollection");
    auto& source = TableSource(*session);
    source.SetSchema("dbo");
    source.SetItemName("customers");
    session->RowsSelect().LoadRowsType = "part";
    session->RowsSelect().SkipRows = 2;
    session->RowsSelect().LoadRows = 5;
    session->Misc().ErrorsToAllow = 7;
    TConvertPlan plan;
    session->ConfigItem(0, plan);
    EXPECT_EQ(plan.Source, &source);
    EXPECT_EQ(plan.Target, &session->DestSet().DestOptions());
    EXPECT_TRUE(plan.Rows.Part);
    EXPECT_EQ(plan.Rows.SkipRows, 2);
    EXPECT_EQ(plan.Rows.LoadRows, 5);
    EXPECT_EQ(plan.ErrorsToAllow, 7);
    EXPECT_FALSE(plan.OneTargetRun);
    EXPECT_TRUE(session->CanConvertCurrentItem());
    EXPECT_EQ(session->GetSourceItemName(), "customers");

    session->RowsSelect().LoadRowsType = "All";
    session->ConfigItem(0, plan);
    EXPECT_FALSE(plan.Rows.Part);
}

TEST_F(SessionModelTest, ItemNounComesFromTheSourceType) {
    auto session = NewSession("TableToMongoCollection");
    const std::pair<const char*, const char*> cases[] = {
        {"TableSetToMongoCollectionSet", "tables"},
        {"TableToMongoCollection", "collections"},
        {"MongoCollectionSetToTableSet", "files"},
    };
    for (const auto& [convertType, noun] : cases) {
        session->ConvertTypeOptions().ConvertType = convertType;
        EXPECT_EQ(session->ItemNoun(), noun) << convertType;
    }
}

TEST_F(SessionModelTest, DestinationPassesItsSettingsToTheWriter) {
    auto session = NewSession("TableToMongoCollection");
    auto& dest = CollectionDest(*session);
    dest.Collection = "customers";
    dest.LoadType = "Replace";
    dest.FieldNames = {"id", "name"};
    dest.PrepareConvert();
    auto& writer = dynamic_cast<test::FakeMongoWriter&>(dest.DataWriter());
    EXPECT_EQ(writer.Collection, "customers");
    EXPECT_EQ(writer.LoadType, "Replace");
    EXPECT_EQ(writer.Fields, (std::vector<std::string>{"id", "name"}));
    EXPECT_EQ(dest.CollectionFields, (std::vector<std::string>{"_id", "id", "name", "city"}));

    dest.RefreshAfterNTo1First({"code"});
    EXPECT_EQ(writer.Fields, (std::vector<std::string>{"code"}));
}

TEST_F(SessionModelTest, NToNMapCountsOnlySelectedItemsAndSkipsTheOthers) {
    auto session = NewSession("TableSetToMongoCollectionSet");
    ChooseTables(*session, {"customers", "orders", "Order Details"});
    auto& map = dynamic_cast<TNToNItemMapOptions&>(session->ItemMap());
    map.Items = {{true, "customers", "customers"},
                 {false, "orders", "orders"},
                 {true, "Order Details", "To Be Created"}};
    EXPECT_EQ(session->GetItemCount(), 2);

    session->ConfigOne(1);
    EXPECT_EQ(TableSource(*session).Table(), "Order Details");
    auto& dest = CollectionDest(*session);
    EXPECT_EQ(dest.Collection, "Order Details");
    EXPECT_TRUE(dest.InNToNRun);
    EXPECT_EQ(dest.FieldNames, (std::vector<std::string>{"order", "product"}));

    try {
        session->ConfigOne(2);
        FAIL() << "expected an exception";
    } catch (const EStilbrook& error) {
        EXPECT_STREQ(error.what(), "TNToNItemMapOptions.GetOriginIndex(2)");
    }
}

TEST_F(SessionModelTest, NewCollectionIsNamedAfterTheTableWithPathSeparatorsReplaced) {
    database_.AddTable("dbo", "in/out\\log", {"line"});
    auto session = NewSession("TableSetToMongoCollectionSet");
    ChooseTables(*session, {"in/out\\log"});
    auto& map = dynamic_cast<TNToNItemMapOptions&>(session->ItemMap());
    map.Items = {{true, "in/out\\log", "to be CREATED"}};
    session->ConfigOne(0);
    EXPECT_EQ(CollectionDest(*session).Collection, "in_out_log");
    auto& destColumns = dynamic_cast<TMongoCollectionItemMapDestColumnOptions&>(map.DestColumns());
    EXPECT_TRUE(destColumns.IsNew);
    ASSERT_NE(destColumns.FindFieldsMap("in/out\\log"), nullptr);
    EXPECT_EQ(*destColumns.FindFieldsMap("in/out\\log"), "-1;line;line;;0");
}

TEST_F(SessionModelTest, ExistingCollectionTakesTheStoredFieldMapOfItsTable) {
    auto session = NewSession("TableSetToMongoCollectionSet");
    ChooseTables(*session, {"orders"});
    auto& map = dynamic_cast<TNToNItemMapOptions&>(session->ItemMap());
    map.Items = {{true, "orders", "customers"}};
    auto& destColumns = dynamic_cast<TMongoCollectionItemMapDestColumnOptions&>(map.DestColumns());
    destColumns.SetFieldsMap("orders", "-1;id;orderId;;-1|0;customer;;;0|-1;total;amount;;0");
    session->ConfigOne(0);
    EXPECT_FALSE(destColumns.IsNew);
    auto& source = TableSource(*session);
    EXPECT_EQ(source.SelectedIndexes, (std::vector<std::string>{"0", "2"}));
    EXPECT_EQ(source.SelectedNames, (std::vector<std::string>{"id", "total"}));
    auto& dest = CollectionDest(*session);
    EXPECT_EQ(dest.Collection, "customers");
    EXPECT_EQ(dest.FieldNames, (std::vector<std::string>{"orderId", "amount"}));
    EXPECT_EQ(dest.KeyFields, (std::vector<std::string>{"orderId"}));
}

TEST_F(SessionModelTest, NToNMapSavesEveryItemAndLoadsOnlySelectedOnes) {
    auto session = NewSession("TableSetToMongoCollectionSet");
    ChooseTables(*session, {"customers", "orders"});
    auto& map = dynamic_cast<TNToNItemMapOptions&>(session->ItemMap());
    map.Items = {{true, "customers", "people"}, {false, "orders", "To Be Created"}};
    auto& destColumns = dynamic_cast<TMongoCollectionItemMapDestColumnOptions&>(map.DestColumns());
    destColumns.SetFieldsMap("Order Details", "-1;order;order;;0");
    std::string path = File("map.ula");
    session->SaveToFile(path);

    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Convert", "CollectionMaps", ""),
              "-1;customers;people|0;orders;To Be Created");
    EXPECT_EQ(ini.ReadString("Convert", "FieldsMaps", ""), "\"Order Details=-1;order;order;;0\"");
    auto loaded = factory_->LoadSession(path);
    auto& loadedMap = dynamic_cast<TNToNItemMapOptions&>(loaded->ItemMap());
    EXPECT_EQ(loadedMap.Items, (std::vector<TItemMapItem>{{true, "customers", "people"}}));
    auto& loadedColumns =
        dynamic_cast<TMongoCollectionItemMapDestColumnOptions&>(loadedMap.DestColumns());
    EXPECT_EQ(loadedColumns.FieldsMaps, destColumns.FieldsMaps);
}

TEST_F(SessionModelTest, NTo1ItemsTellTheDestinationWhetherFirstOrLast) {
    for (const char* table : {"q1", "q2", "q3"}) database_.AddTable("dbo", table, {"id", "rep"});
    auto session = NewSession("TableSetToMongoCollection");
    ChooseTables(*session, {"q1", "q2", "q3"});
    std::vector<std::pair<bool, bool>> seen;
    for (int i = 0; i < session->GetItemCount(); ++i) {
        session->ConfigOne(i);
        auto& dest = CollectionDest(*session);
        EXPECT_TRUE(dest.InNTo1Run);
        seen.emplace_back(dest.IsFirstItem, dest.IsLastItem);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, false}, {false, false}, {false, true}}));
    EXPECT_EQ(TableSource(*session).Table(), "q3");
}

TEST_F(SessionModelTest, AnNTo1ItemThatCannotBeConfiguredStillTellsThePlanItsPlace) {
    database_.AddTable("dbo", "q1", {"id", "amount", "rep"});
    database_.AddTable("dbo", "lacking", {"id", "rep"});
    auto session = NewSession("TableSetToMongoCollection");
    ChooseTables(*session, {"q1", "lacking"});
    TConvertPlan first;
    session->ConfigItem(0, first);
    EXPECT_TRUE(first.OneTargetRun);
    EXPECT_TRUE(first.FirstItem);
    EXPECT_FALSE(first.LastItem);

    TConvertPlan last;
    EXPECT_THROW(session->ConfigItem(1, last), EStilbrook);
    EXPECT_TRUE(last.OneTargetRun);
    EXPECT_FALSE(last.FirstItem);
    EXPECT_TRUE(last.LastItem);
    EXPECT_EQ(last.Source, nullptr) << "the item has no source to run";
}

TEST_F(SessionModelTest, NTo1TablesTakeTheFirstTablesFieldMapByColumnName) {
    database_.AddTable("dbo", "q1", {"id", "amount", "units", "rep"});
    database_.AddTable("dbo", "moved", {"rep", "units", "id", "amount"});
    database_.AddTable("dbo", "lacking", {"id", "units", "rep"});
    database_.AddTable("dbo", "wider", {"id", "amount", "units", "rep", "bonus"});
    database_.AddTable("dbo", "narrower", {"id", "amount", "rep"});
    auto session = NewSession("TableSetToMongoCollection");
    auto& source = TableSource(*session);
    auto& dest = CollectionDest(*session);
    auto& map = dynamic_cast<TNTo1ItemMapOptions&>(session->ItemMap());
    struct Case {
        const char* table;
        bool ignoreExtra;
        std::vector<std::string> selected;  ///< the columns read, in field order
        std::string error;                  ///< a part of the refusal; empty: taken
    };
    const Case cases[] = {
        {"moved", false, {"id", "amount", "rep"}, ""},
        {"narrower", false, {"id", "amount", "rep"}, "" /* only the untaken units is missing */},
        {"lacking", false, {}, "lacking: its columns differ from those of q1, the first table, whose field map every "
                               "table takes by column name. Missing: amount."},
        {"wider", false, {}, "Not in q1: bonus (IgnoreExtraColumns=1 in the session leaves such columns out)."},
        {"wider", true, {"id", "amount", "rep"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        ChooseTables(*session, {"q1", c.table});
        map.IgnoreExtraColumns = c.ignoreExtra;
        source.MapColumns = true;
        source.SelectedNames = {"id", "amount", "rep"};  // units left out
        source.SelectedIndexes = {"0", "1", "3"};
        dest.FieldNames = {"_id", "revenue", "sales_rep"};
        session->ConfigOne(0);
        if (c.error.empty()) {
            session->ConfigOne(1);
            EXPECT_EQ(source.GetSelectedColumnNames(), c.selected);
            EXPECT_EQ(dest.FieldNames, (std::vector<std::string>{"_id", "revenue", "sales_rep"}));
            continue;
        }
        try {
            session->ConfigOne(1);
            ADD_FAILURE() << "taken";
        } catch (const EStilbrook& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
    }
}

TEST_F(SessionModelTest, NTo1ForgetsTheColumnChoiceOfAnItemUnlessColumnsAreMapped) {
    auto session = NewSession("TableSetToMongoCollection");
    ChooseTables(*session, {"customers", "orders"});
    auto& source = TableSource(*session);
    source.SelectedNames = {"id"};
    source.SelectedIndexes = {"0"};
    session->ConfigOne(1);
    EXPECT_TRUE(source.SelectedNames.empty());

    source.MapColumns = true;
    source.SelectedNames = {"id"};
    session->ConfigOne(0);
    EXPECT_EQ(source.SelectedNames, (std::vector<std::string>{"id"}));
}

TEST_F(SessionModelTest, NTo1FileWithoutMapColumnsKeepsTheColumnChoiceEmpty) {
    std::string path = File("similar.uls");
    WriteFile(path, "[Convert]\nSourceSchema=dbo\nSelectedItems=customers,orders\n"
                    "Columns=1|2\nSelectedColumnNames=id|name\nCollection=all\n");
    auto session = factory_->LoadSession(path);
    EXPECT_TRUE(TableSource(*session).SelectedNames.empty());
    EXPECT_TRUE(TableSource(*session).SelectedIndexes.empty());
    EXPECT_EQ(TableSource(*session).Table(), "customers");

    WriteFile(path, "[Convert]\nSourceSchema=dbo\nSelectedItems=customers,orders\n"
                    "Columns=1|2\nSelectedColumnNames=id|name\nMapColumns=1\nCollection=all\n");
    auto mapped = factory_->LoadSession(path);
    EXPECT_EQ(TableSource(*mapped).SelectedNames, (std::vector<std::string>{"id", "name"}));
    EXPECT_EQ(TableSource(*mapped).SelectedIndexes, (std::vector<std::string>{"0", "1"}));
}

TEST_F(SessionModelTest, BlankSessionAndCaption) {
    auto session = NewSession("TableToMongoCollection");
    CollectionDest(*session).Collection = "people";
    EXPECT_FALSE(session->IsBlank());
    TableSource(*session).SetItemName("customers");
    EXPECT_EQ(TTaskSession::GetCaption(*session),
              "From : DB: Shop, Table: dbo.customers\r\nTo : Collection: people");

    auto many = NewSession("TableSetToMongoCollectionSet");
    EXPECT_TRUE(many->IsBlank()) << "no table chosen";
    EXPECT_EQ(many->GetDescription(), "From : dbo\r\nTo : warehouse");
    ChooseTables(*many, {"orders"});
    dynamic_cast<TNToNItemMapOptions&>(many->ItemMap()).Items = {{true, "orders", "orders"}};
    EXPECT_FALSE(many->IsBlank());
    many->SaveToFile(File("many.ula"));
    dynamic_cast<TNToNItemMapOptions&>(many->ItemMap()).Items.clear();
    EXPECT_FALSE(many->IsBlank()) << "a saved session is never blank";
}

TEST_F(SessionModelTest, SchemaStartsOnTheDictionarysCurrentSchema) {
    dbFactory_.Dictionary().SetCurrentSchema("sales");
    auto session = NewSession("TableToMongoCollection");
    EXPECT_EQ(TableSource(*session).Schema(), "sales");
    dbFactory_.Dictionary().SetCurrentSchema("");
    EXPECT_EQ(TableSource(*NewSession("TableToMongoCollection")).Schema(), "dbo");
}

}  // namespace
}  // namespace stilbrook
