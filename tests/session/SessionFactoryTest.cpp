#include "support/SessionFixture.h"
#include "platform/Exceptions.h"
#include "session/ConvertSession.h"
#include "session/ConvertTypeOptions.h"
#include "session/DestSetOptions.h"
#include "session/SourceSetOptions.h"
#include "session/DataConvertModel.h"
#include "session/MongoCollectionDestOptions.h"
#include "session/MongoCollectionsContainOptions.h"
#include "session/QuerySourceOptions.h"
#include "session/SchemaChoiceOptions.h"
#include "session/TableSourceOptions.h"

namespace stilbrook {
namespace {

using test::SessionFixture;

class SessionFactoryTest : public SessionFixture {
protected:
    template <class Call>
    static std::string MessageOf(Call call) {
        try {
            call();
        } catch (const EStilbrook& error) {
            return error.what();
        }
        return "no exception";
    }
};

TEST_F(SessionFactoryTest, SessionFilesAreKnownByTheirExactExtension) {
    const std::pair<const char*, bool> cases[] = {
        {"a.uld", true},  {"/x/y/b.ulq", true}, {"c.ula", true}, {"d.uls", true},
        {"a.ULD", false}, {"a.uldx", false},    {"uld", false},  {"a.uld.bak", false},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(factory_->IsSessionFile(name), expected) << name;
    }
}

TEST_F(SessionFactoryTest, FileSettingsOfEveryKind) {
    TSessionFileSetting setting = factory_->GetFileSetting("TableSetToMongoCollection");
    EXPECT_EQ(setting.MruSubKey, "SimilarTablesToCollectionSessions");
    EXPECT_EQ(setting.FileFilter, "Similar Tables To 1 Collection Session(*.uls)|*.uls");
    EXPECT_EQ(setting.FileExtension, "uls");
    EXPECT_EQ(setting.SectionName, "Convert");
    EXPECT_EQ(factory_->GetFileSetting("TableToMongoCollection").MruSubKey,
              "TableToCollectionSessions");
    EXPECT_EQ(factory_->GetFileSetting("Nothing").FileExtension, "");
    EXPECT_EQ(factory_->GetConvertTypeByExtension(".ulq"), "QueryToMongoCollection");
    EXPECT_EQ(factory_->GetConvertTypeByExtension(".xyz"), "");
    EXPECT_FALSE(factory_->ShowNullIfColumn());
}

TEST_F(SessionFactoryTest, PartsAreCreatedByTheirQualifiedClassNames) {
    EXPECT_NE(dynamic_cast<TTableSourceOptions*>(factory_->NewSourceOptions("Table").get()), nullptr);
    EXPECT_NE(dynamic_cast<TQuerySourceOptions*>(factory_->NewSourceOptions("Query").get()), nullptr);
    EXPECT_NE(dynamic_cast<TSchemaChoiceOptions*>(factory_->NewSourceSetChoiceOptions("Table").get()),
              nullptr);
    EXPECT_NE(
        dynamic_cast<TMongoCollectionDestOptions*>(factory_->NewDestOptions("MongoCollection").get()),
        nullptr);
    EXPECT_NE(dynamic_cast<TMongoCollectionsContainOptions*>(
                  factory_->NewDestSetContainOptions("MongoCollection").get()),
              nullptr);
    EXPECT_EQ(factory_->GetSourceTypeClass("Table_Origin", "SourceController"),
              "TableSourceController");
    EXPECT_EQ(factory_->GetDestTypeClass("MongoCollection", "DestSetContainUIPackage"),
              "MongoCollectionsContainUIPackage");
}

TEST_F(SessionFactoryTest, LookupFailuresNameTypeAndRole) {
    EXPECT_EQ(MessageOf([&] { factory_->GetSourceTypeClass("Table", "FileExportOptions"); }),
              "TConvertSessionObjectFactory.GetSourceTypeClass TryGetValue False Error "
              "SourceType/ClassType: Table/FileExportOptions");
    EXPECT_EQ(MessageOf([&] { factory_->GetSourceTypeClass("View", "SourceOptions"); }),
              "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error "
              "SourceType/ClassType: View/SourceOptions");
    EXPECT_EQ(MessageOf([&] { factory_->GetDestTypeClass("Table", "DestOptions"); }),
              "TConvertSessionObjectFactory.GetDestTypeClass Result Empty Error "
              "DestType/ClassType: Table/DestOptions");
    EXPECT_EQ(MessageOf([&] { factory_->NewSourceOptions("Table_Origin_Missing"); }),
              "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error "
              "SourceType/ClassType: Table_Origin_Missing/SourceOptions");
    EXPECT_EQ(MessageOf([&] { factory_->NewSourceSetChoiceOptions("Csv"); }),
              "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error "
              "SourceType/ClassType: Csv/SourceSetChoiceOptions");
}

TEST_F(SessionFactoryTest, InvalidShapeIsRefusedWithTheOptionsDescription) {
    TConvertTypeOptions invalid("TableToMongoCollectionSet");
    const std::string description =
        " Error ConvertTypeOptions: ConvertType: TableToMongoCollectionSet, SourceType: Table, "
        "DestType: MongoCollectionSet, SourceStoreType: ";
    EXPECT_EQ(MessageOf([&] { factory_->NewSourceSetOptions(invalid); }),
              "TConvertSessionObjectFactory.NewSourceSetOptions" + description);
    EXPECT_EQ(MessageOf([&] { factory_->NewDestSetOptions(invalid); }),
              "TConvertSessionObjectFactory.NewDestSetOptions" + description);
    EXPECT_EQ(MessageOf([&] { factory_->NewSession(invalid); }),
              "TConvertSessionObjectFactory.NewSourceSetOptions" + description);
}

TEST_F(SessionFactoryTest, ItemsWords) {
    EXPECT_EQ(TConvertSessionObjectFactory::GetItemsWord("TableSet"), "tables");
    EXPECT_EQ(TConvertSessionObjectFactory::GetItemsWord("MongoCollectionSet"), "collections");
    EXPECT_EQ(TConvertSessionObjectFactory::GetItemsWord("Table"), "files");
}

TEST_F(SessionFactoryTest, SessionSectionIsDetectedFromTheFileText) {
    const std::pair<const char*, const char*> cases[] = {
        {"[Convert]\nA=1\n", "Convert"},
        {"[EXPORT]\n[convert]\n", "Export"},
        {"[Unload]\n[Load]\n", "Load"},
        {"[import]\n", "Import"},
        {"[Other]\nConvert=1\n", ""},
    };
    for (const auto& [text, section] : cases) {
        std::string path = File("detect.ini");
        WriteFile(path, text);
        EXPECT_EQ(TDataConvertModel::DetectSessionSection(path), section) << text;
    }
}

TEST_F(SessionFactoryTest, ConvertTypeIsReadOnlyWhenBothSidesAreNamed) {
    std::string path = File("kind.uld");
    WriteFile(path, "[Convert]\nConvertType=QueryToMongoCollection\nSourceType=Query\n"
                    "DestType=MongoCollection\n");
    auto options = TDataConvertModel::ReadConvertTypeFromFile(path);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->ConvertType, "QueryToMongoCollection");

    WriteFile(path, "[Convert]\nConvertType=QueryToMongoCollection\nSourceType=Query\n");
    EXPECT_EQ(TDataConvertModel::ReadConvertTypeFromFile(path), nullptr);
}

// Every model works against the servers its factory was handed, whatever the
// process published; a model made outside a factory needs no server until
// it is used.
TEST_F(SessionFactoryTest, ModelsWorkAgainstTheServersTheirFactoryWasHanded) {
    test::FakeDatabase otherDatabase;
    otherDatabase.Name = "Archive";
    otherDatabase.AddTable("dbo", "invoices", {"id", "total"});
    test::FakeTarget otherTarget;
    otherTarget.Database = "attic";
    otherTarget.Collections["invoices"] = {"_id", "id", "total"};
    test::FakeDBObjectFactory otherDb(otherDatabase);
    test::FakeDBConvertObjectFactory otherReaders(otherDatabase);
    test::FakeMongoObjectFactory otherMongo(otherTarget);
    test::FakeMongoConvertObjectFactory otherWriters(otherTarget);
    TPellucorSessionObjectFactory other;
    other.SetServices(TSessionServices(&otherDb, &otherReaders, &otherMongo, &otherWriters));

    const std::pair<TConvertSessionObjectFactory*, std::vector<std::string>> cases[] = {
        {factory_.get(), {"customers"}}, {&other, {"invoices"}}};
    for (const auto& [factory, collections] : cases) {
        auto contain = factory->NewDestSetContainOptions("MongoCollection");
        EXPECT_EQ(dynamic_cast<TMongoCollectionsContainOptions&>(*contain).Collections, collections);
    }
    auto source = other.NewSourceOptions("Table");
    source->SetItemName("invoices");
    EXPECT_EQ(source->GetItemDescription(), "DB: Archive, Table: dbo.invoices");
    auto dest = other.NewDestOptions("MongoCollection");
    EXPECT_NE(dynamic_cast<test::FakeMongoWriter*>(&dest->DataWriter()), nullptr);

    TMongoCollectionsContainOptions unwired;
    EXPECT_EQ(MessageOf([&] { unwired.Refresh(); }), "MongoDB object factory not available.");
}

}  // namespace
}  // namespace stilbrook
