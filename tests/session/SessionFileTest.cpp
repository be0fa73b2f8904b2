#include <filesystem>
#include <functional>

#include "support/SessionFixture.h"
#include "platform/IniFile.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertRowsSelectOptions.h"
#include "session/ConvertSession.h"
#include "session/ConvertTypeOptions.h"
#include "session/DestSetOptions.h"
#include "session/EmbedOptions.h"
#include "session/ItemMapSourceColumnOptions.h"
#include "session/MergeOptions.h"
#include "platform/Exceptions.h"
#include "session/MongoCollectionDestOptions.h"
#include "session/NItemSourceSetOptions.h"
#include "session/SourceSetChoiceOptions.h"
#include "session/NToNItemMapOptions.h"
#include "session/QuerySourceOptions.h"
#include "session/RecentList.h"
#include "session/SourceQueryOptions.h"
#include "session/SourceSetOptions.h"
#include "session/VerifyOptions.h"
#include "session/TableSourceOptions.h"

namespace stilbrook {
namespace {

using test::SessionFixture;

class SessionFileTest : public SessionFixture {
protected:
    /// A table-to-collection session of dbo.customers with every column
    /// selected and the options the wizard starts with.
    std::unique_ptr<TConvertSession> CustomersSession() {
        auto session = CustomersToCollection();
        dynamic_cast<TMongoCollectionDestOptions&>(session->DestSet().DestOptions()).LoadType = "Append";
        session->RowsSelect().LoadRowsType = "All";
        session->Misc().ErrorsToAllow = 50;
        session->Misc().LogFile = "/var/log/stilbrook/customers.log";
        return session;
    }
};

TEST_F(SessionFileTest, FreshSaveWritesTheKeysInModelOrder) {
    std::string path = File("customers.uld");
    CustomersSession()->SaveToFile(path);
    EXPECT_EQ(ReadAll(path),
              "[Convert]\n"
              "ConvertType=TableToMongoCollection\n"
              "SourceType=Table\n"
              "DestType=MongoCollection\n"
              "SourceStoreType=\n"
              "Columns=1|2|3\n"
              "SelectedColumnNames=id|name|city\n"
              "MapColumns=0\n"
              "SourceSchema=dbo\n"
              "ShowViews=0\n"
              "SourceTable=customers\n"
              "Collection=customers\n"
              "LoadType=Append\n"
              "DestFields=id|name|city\n"
              "LoadRowsType=All\n"
              "LoadRows=0\n"
              "SkipRows=0\n"
              "ErrorsToAllow=50\n"
              "LogFile=/var/log/stilbrook/customers.log\n");
}

TEST_F(SessionFileTest, SavingAgainKeepsLogonSectionsAndBacksUpThePreviousFile) {
    std::string path = File("customers.uld");
    WriteFile(path,
              "[SourceDB]\nServer=db1\nDatabase=Shop\n"
              "[Convert]\nConvertType=TableToMongoCollection\nOldKey=kept\n"
              "[TargetDB]\nHost=mongo1\n");
    std::string before = ReadAll(path);
    CustomersSession()->SaveToFile(path);

    EXPECT_EQ(ReadAll(path + ".bak"), before);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("SourceDB", "Server", ""), "db1");
    EXPECT_EQ(ini.ReadString("TargetDB", "Host", ""), "mongo1");
    EXPECT_EQ(ini.ReadString("Convert", "OldKey", ""), "kept");
    EXPECT_EQ(ini.ReadString("Convert", "Collection", ""), "customers");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"SourceDB", "Convert", "TargetDB"}));
}

TEST_F(SessionFileTest, CountsAreWrittenOnlyWhenNotOneAndGoWhenSetBackToOne) {
    struct Case {
        const char* key;
        int TConvertMiscOptions::*count;
    };
    const Case cases[] = {{"Workers", &TConvertMiscOptions::Workers},
                          {"Partitions", &TConvertMiscOptions::Partitions}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string path = File(std::string(c.key) + ".uld");
        auto session = CustomersSession();
        session->SaveToFile(path);
        EXPECT_EQ(TIniFile(path).ReadString("Convert", c.key, "(none)"), "(none)");
        session->Misc().*c.count = 4;
        session->SaveToFile(path);
        EXPECT_EQ(TIniFile(path).ReadString("Convert", c.key, "(none)"), "4");
        session->Misc().*c.count = 1;
        session->SaveToFile(path);
        EXPECT_EQ(TIniFile(path).ReadString("Convert", c.key, "(none)"), "(none)") << "saved over its own file";
        auto loaded = CustomersToCollection();
        loaded->LoadFromFile(path);
        EXPECT_EQ(loaded->Misc().*c.count, 1);
    }
}

TEST_F(SessionFileTest, SettingsTakenBackGoFromTheFileTheSessionIsSavedOver) {
    struct Case {
        const char* key;
        std::function<void(TConvertSession&)> set;
        std::function<void(TConvertSession&)> unset;
    };
    const std::vector<Case> cases = {
        {"SyncDeletes", [](TConvertSession& s) { s.Merge().SyncDeletes = true; },
         [](TConvertSession& s) { s.Merge().SyncDeletes = false; }},
        {"KeyFields", [](TConvertSession& s) { s.Merge().KeyFields = {"id"}; },
         [](TConvertSession& s) { s.Merge().KeyFields.clear(); }},
        {"IncrementalColumn", [](TConvertSession& s) { s.Merge().IncrementalColumn = "rv"; },
         [](TConvertSession& s) { s.Merge().IncrementalColumn.clear(); }},
        {"IdFrom", [](TConvertSession& s) { s.Merge().IdFromKey = false; },
         [](TConvertSession& s) { s.Merge().IdFromKey = true; }},
        {"MaxDeletePercent", [](TConvertSession& s) { s.Merge().MaxDeletePercent = 50; },
         [](TConvertSession& s) { s.Merge().MaxDeletePercent = TMergeOptions::kDefaultMaxDeletePercent; }},
        {"VerifyContent", [](TConvertSession& s) { s.Verify().Content = true; },
         [](TConvertSession& s) { s.Verify().Content = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string path = File(std::string(c.key) + ".uld");
        auto session = CustomersSession();
        c.set(*session);
        session->SaveToFile(path);
        EXPECT_NE(TIniFile(path).ReadString("Convert", c.key, "(none)"), "(none)");
        c.unset(*session);
        session->SaveToFile(path);
        EXPECT_EQ(TIniFile(path).ReadString("Convert", c.key, "(none)"), "(none)") << "saved over its own file";
        auto loaded = CustomersToCollection();
        loaded->LoadFromFile(path);
        EXPECT_TRUE(loaded->Merge().Equals(session->Merge()));
        EXPECT_TRUE(loaded->Verify().Equals(session->Verify()));
    }
}

TEST_F(SessionFileTest, EmbeddedTablesKeepTheirSectionsAndASaveOverTheFileDropsTheRemovedOnes) {
    auto session = CustomersSession();
    TEmbedding orders;
    orders.Field = "orders";
    orders.Schema = "dbo";
    orders.Table = "orders";
    orders.ParentColumns = {"customer_id"};
    orders.Columns = {"customer_id"};
    orders.OrderBy = {"order_date", "order_id"};
    orders.Limit = 100;
    orders.ForeignKey = "FK__orders__customer";
    TEmbedding lines = orders;
    lines.Parent = "orders";
    lines.Field = "lines";
    lines.Table = "order items";
    lines.ParentColumns = {"order_id"};
    lines.Columns = {"order_id"};
    lines.OrderBy = {"line_no"};
    lines.Limit = 0;
    lines.SelectedColumns = {"line_no", "quantity"};
    lines.IncrementalColumn = "rv";
    lines.DestFields = {"line", "qty|x"};
    TEmbedding tags = orders;
    tags.Field = "tags";
    tags.Kind = TEmbedding::TKind::ManyToMany;
    tags.Table = "tags";
    tags.ParentColumns = {"customer_id"};
    tags.Columns = {"tag_id"};
    tags.LinkSchema = "dbo";
    tags.LinkTable = "customer_tags";
    tags.LinkParentColumns = {"customer_id"};
    tags.LinkColumns = {"tag_id"};
    tags.KeepJoinColumns = true;
    lines.DestFields = {"line", "qty"};
    for (const auto& e : {orders, lines, tags}) session->Embeds().Add(e);
    std::string path = File("embeds.uld");
    session->SaveToFile(path);
    EXPECT_EQ(TIniFile(path).ReadString("Embed 2", "Parent", ""), "orders");
    EXPECT_EQ(TIniFile(path).ReadString("Embed 2", "Table", ""), "order items");
    EXPECT_EQ(TIniFile(path).ReadString("Embed 3", "Kind", ""), "ManyToMany");
    auto loaded = CustomersToCollection();
    loaded->LoadFromFile(path);
    EXPECT_EQ(loaded->Embeds().Embeddings, (std::vector<TEmbedding>{orders, lines, tags}));

    // Removing "orders" takes what hangs from it too.
    session->Embeds().Remove("", "orders");
    session->SaveToFile(path);
    EXPECT_FALSE(TIniFile(path).SectionExists("Embed 2"));
    EXPECT_FALSE(TIniFile(path).SectionExists("Embed 3"));
    loaded->LoadFromFile(path);
    EXPECT_EQ(loaded->Embeds().Embeddings, (std::vector<TEmbedding>{tags}));
}

TEST_F(SessionFileTest, AnEmbeddingThatCannotBeIsRefusedNamingItsSection) {
    struct Case {
        const char* Lines;
        const char* Says;
    };
    const std::vector<Case> cases = {
        {"Field=lines\nTable=order_items\nKind=Nested\nParentColumns=a\nColumns=a\n", "is none of Array"},
        {"Field=lines\nTable=order_items\nParentColumns=a|b\nColumns=a\n", "as many Columns as ParentColumns"},
        {"Field=lines\nTable=order_items\nParent=orders\nParentColumns=a\nColumns=a\n",
         "hangs from orders, which no embedding before it defines"},
        {"Field=tags\nTable=tags\nKind=ManyToMany\nParentColumns=a\nColumns=b\n", "it needs a LinkTable"},
        {"Field=a.b\nTable=t\nParentColumns=a\nColumns=a\n", "holds no \".\""},
        {"Field=lines\nTable=t\nParentColumns=a\nColumns=a\nLimit=-1\n", "Limit=-1 is not a whole number"},
        {"Field=lines\nTable=t\nParentColumns=a\nColumns=a\nSelectedColumnNames=a|b\nDestFields=x\n",
         "1 DestFields for 2 SelectedColumnNames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Lines);
        std::string path = File("bad.uld");
        CustomersSession()->SaveToFile(path);
        std::ofstream(path, std::ios::app) << "[Embed 1]\n" << c.Lines;
        auto loaded = CustomersToCollection();
        try {
            loaded->LoadFromFile(path);
            ADD_FAILURE() << "loaded";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find("[Embed 1]"), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.Says), std::string::npos) << error.what();
        }
    }
}

TEST_F(SessionFileTest, SaveAddsTheFileToTheKindsRecentList) {
    std::string first = File("first.uld");
    std::string second = File("second.uld");
    auto session = CustomersSession();
    session->SaveToFile(first);
    session->SaveToFile(second);
    session->SaveToFile(first);
    TRecentList list("Software\\Veltrane\\Stilbrook\\TableToCollectionSessions");
    EXPECT_EQ(list.Items(), (std::vector<std::string>{first, second}));
}

TEST_F(SessionFileTest, LoadedSessionEqualsTheSavedOneUntilSomethingChanges) {
    std::string path = File("customers.uld");
    auto saved = CustomersSession();
    saved->SaveToFile(path);
    EXPECT_FALSE(TTaskSession::IsChanged(*saved));

    auto loaded = factory_->LoadSession(path);
    auto again = factory_->LoadSession(path);
    EXPECT_TRUE(loaded->Equals(*again));
    EXPECT_TRUE(loaded->Equals(*saved));
    EXPECT_EQ(loaded->ConvertTypeOptions().ConvertType, "TableToMongoCollection");
    EXPECT_EQ(loaded->SourceSet().SourceOptions().AllColumns,
              (std::vector<std::string>{"id", "name", "city"}));
    EXPECT_EQ(loaded->SourceSet().SourceOptions().SampleRows.size(), 3u);

    loaded->RowsSelect().LoadRows = 10;
    EXPECT_TRUE(TTaskSession::IsChanged(*loaded));
    EXPECT_TRUE(TTaskSession::IsChanged(*factory_->NewSession(TConvertTypeOptions("TableToMongoCollection"))));
}

TEST_F(SessionFileTest, MissingKeysReadAsTheirDefaults) {
    std::string path = File("minimal.ula");
    WriteFile(path, "[Convert]\nSourceSchema=dbo\nSelectedItems=customers\n");
    auto session = factory_->LoadSession(path);
    EXPECT_EQ(session->ConvertTypeOptions().ConvertType, "TableSetToMongoCollectionSet");
    EXPECT_EQ(session->Misc().ErrorsToAllow, 50);
    auto& map = dynamic_cast<TNToNItemMapOptions&>(session->ItemMap());
    EXPECT_TRUE(map.SourceColumns().IncludeAllSourceItems);
    EXPECT_EQ(session->RowsSelect().LoadRows, 0);
    EXPECT_EQ(session->Misc().LogFile, "");
}

TEST_F(SessionFileTest, QueryWithBlankLinesRoundTripsExactly) {
    const std::string sql = "select id,\n       name\n\n\nfrom dbo.customers\n\nwhere id > 1";
    database_.Queries["select id,\n       name\n\n\nfrom dbo.customers\n\nwhere id > 1"] = "customers";
    auto session = factory_->NewSession(TConvertTypeOptions("QueryToMongoCollection"));
    auto& query = dynamic_cast<TQuerySourceOptions&>(session->SourceSet().SourceOptions());
    query.QueryOptions().Sql = sql;
    std::string path = File("query.ulq");
    session->SaveToFile(path);

    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Convert", "Sql", ""),
              "select id,{<br>}       name{<br>}{<br>}{<br>}from dbo.customers{<br>}{<br>}where id > 1");
    auto loaded = factory_->LoadSession(path);
    auto& loadedQuery = dynamic_cast<TQuerySourceOptions&>(loaded->SourceSet().SourceOptions());
    EXPECT_EQ(loadedQuery.QueryOptions().Sql, sql);
    EXPECT_TRUE(loaded->Equals(*session));
}

TEST_F(SessionFileTest, WindowsLineBreaksOfAQueryAreWrittenAsOneMark) {
    EXPECT_EQ(TSourceQueryOptions::EncodeLineBreaks("a\r\nb\rc\nd"), "a{<br>}b{<br>}c{<br>}d");
    EXPECT_EQ(TSourceQueryOptions::DecodeLineBreaks("a{<br>}{<br>}b"), "a\n\nb");
}

TEST_F(SessionFileTest, TableNamesWithBlanksAreQuotedInSelectedItems) {
    std::string path = File("names.ula");
    WriteFile(path, "[Convert]\nSourceSchema=dbo\nSelectedItems=\"Order Details\",customers\n");
    auto loaded = factory_->LoadSession(path);
    auto& loadedMap = dynamic_cast<TNToNItemMapOptions&>(loaded->ItemMap());
    ASSERT_EQ(loadedMap.Items.size(), 2u);
    EXPECT_EQ(loadedMap.Items[0].SourceName, "Order Details");
    EXPECT_EQ(loadedMap.Items[1].SourceName, "customers");

    std::string copy = File("copy.ula");
    loaded->SaveToFile(copy);
    TIniFile ini(copy);
    EXPECT_EQ(ini.ReadString("Convert", "SelectedItems", ""), "\"Order Details\",customers");
}

TEST_F(SessionFileTest, ExtensionNamesTheKindWhenTheFileDoesNot) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.uld", "TableToMongoCollection"},
        {"a.ulq", "QueryToMongoCollection"},
        {"a.uls", "TableSetToMongoCollection"},
        {"a.ula", "TableSetToMongoCollectionSet"},
    };
    for (const auto& [name, convertType] : cases) {
        std::string path = File(name);
        WriteFile(path, "[Convert]\nSourceSchema=dbo\nSourceTable=customers\nSelectedItems=customers\n"
                        "Sql=select * from [dbo].[customers]\n");
        database_.Queries["select * from [dbo].[customers]"] = "customers";
        auto session = factory_->LoadSession(path);
        EXPECT_EQ(session->ConvertTypeOptions().ConvertType, convertType) << name;
    }
}

TEST_F(SessionFileTest, LegacyKeysAreReadWhenTheCurrentOnesAreEmpty) {
    std::string path = File("old.uld");
    WriteFile(path, "[Convert]\nConvertType=TableToMongoCollection\nSourceType=Table\n"
                    "DestType=MongoCollection\nSchema=sales\nTable=regions\n");
    auto session = factory_->LoadSession(path);
    auto& source = dynamic_cast<TTableSourceOptions&>(session->SourceSet().SourceOptions());
    EXPECT_EQ(source.Schema(), "sales");
    EXPECT_EQ(source.Table(), "regions");
    EXPECT_EQ(source.AllColumns, (std::vector<std::string>{"code", "label"}));
}

TEST_F(SessionFileTest, LegacyTableListsOfManyTableSessions) {
    struct Case {
        const char* keys;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"Tables=orders,customers", {"orders", "customers"}},
        {"Collections=customers", {"customers"}},
        {"TableMaps=-1;orders|0;customers|1;regions", {"orders", "regions"}},
        {"TableMaps=-1#orders|0#customers", {"orders"}},
    };
    for (const auto& c : cases) {
        std::string path = File("legacy.uls");
        WriteFile(path, std::string("[Convert]\nSourceSchema=dbo\n") + c.keys + "\n");
        database_.AddTable("dbo", "regions", {"code"});
        auto session = factory_->LoadSession(path);
        auto& sourceSet = dynamic_cast<TNItemSourceSetOptions&>(session->SourceSet());
        EXPECT_EQ(sourceSet.Choice().GetItems(), c.expected) << c.keys;
    }
}

TEST_F(SessionFileTest, MalformedCollectionMapsEntryFailsTheLoad) {
    std::string path = File("broken.ula");
    WriteFile(path, "[Convert]\nSourceSchema=dbo\nSelectedItems=customers\n"
                    "CollectionMaps=-1;customers;people|-1;orders\n");
    EXPECT_THROW(factory_->LoadSession(path), EListError);
}

}  // namespace
}  // namespace stilbrook
