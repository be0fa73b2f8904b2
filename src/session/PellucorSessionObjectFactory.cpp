#include "session/PellucorSessionObjectFactory.h"


#include "base/RttiUtil.h"
#include "session/ConvertTypeOptions.h"
#include "session/MongoCollectionDestOptions.h"
#include "session/MongoCollectionItemMapDestColumnOptions.h"
#include "session/MongoCollectionsContainOptions.h"
#include "session/QuerySourceOptions.h"
#include "session/SchemaChoiceOptions.h"
#include "session/TableItemMapSourceColumnOptions.h"
#include "session/TableSourceOptions.h"

namespace stilbrook {

TPellucorSessionObjectFactory::TPellucorSessionObjectFactory() { Initialize(); }

void TPellucorSessionObjectFactory::FillExtensionMap() {
    AddExtension(".uld", "TableToMongoCollection");
    AddExtension(".ulq", "QueryToMongoCollection");
    AddExtension(".uls", "TableSetToMongoCollection");
    AddExtension(".ula", "TableSetToMongoCollectionSet");
}

void TPellucorSessionObjectFactory::FillFileSettings() {
    AddFileSetting("TableToMongoCollection",
                   {"TableToCollectionSessions", "Table To Collection Session(*.uld)|*.uld", "uld",
                    "Convert"});
    AddFileSetting("QueryToMongoCollection",
                   {"QueryToCollectionSessions", "Query To Collection Session(*.ulq)|*.ulq", "ulq",
                    "Convert"});
    AddFileSetting("TableSetToMongoCollectionSet",
                   {"TablesToCollectionsSessions",
                    "Tables To Collections Session(*.ula)|*.ula", "ula", "Convert"});
    AddFileSetting("TableSetToMongoCollection",
                   {"SimilarTablesToCollectionSessions",
                    "Similar Tables To 1 Collection Session(*.uls)|*.uls", "uls", "Convert"});
}

void TPellucorSessionObjectFactory::FillClassNames() {
    const struct {
        const char* type;
        const char* uiPackage;
        const char* options;
        const char* controller;
    } sources[] = {
        {"Table_Origin", "TableSourceUIPackage", "TableSourceOptions", "TableSourceController"},
        {"Query_Origin", "QuerySourceUIPackage", "QuerySourceOptions", "QuerySourceController"},
        {"Table", "ShowDataSourceUIPackage", "TableSourceOptions", "ShowDataSourceController"},
        {"Query", "ShowDataSourceUIPackage", "QuerySourceOptions", "ShowDataSourceController"},
    };
    for (const auto& source : sources) {
        AddSourceClass("SourceUIPackage", source.type, source.uiPackage);
        AddSourceClass("SourceOptions", source.type, source.options);
        AddSourceClass("SourceController", source.type, source.controller);
    }
    AddSourceClass("SourceSetChoiceUIPackage", "Table", "SchemaChoiceUIPackage");
    AddSourceClass("SourceSetChoiceOptions", "Table", "SchemaChoiceOptions");
    AddSourceClass("SourceSetChoiceController", "Table", "SchemaChoiceController");

    const char* const destType = "MongoCollection";
    AddDestClass("DestUIPackage", destType, "MongoCollectionDestUIPackage");
    AddDestClass("DestOptions", destType, "MongoCollectionDestOptions");
    AddDestClass("DestController", destType, "MongoCollectionDestController");
    AddDestClass("DestSetContainUIPackage", destType, "MongoCollectionsContainUIPackage");
    AddDestClass("DestSetContainOptions", destType, "MongoCollectionsContainOptions");
    AddDestClass("DestSetContainController", destType, "MongoCollectionsContainController");
    AddDestClass("FieldMapController", destType, "MongoCollectionFieldMapController");

    const struct {
        const char* dialogType;
        const char* itemType;
        const char* page;
    } pages[] = {
        {"Source", "Table", "OpenTableDlg"},
        {"Source", "Query", "OpenQueryDlg"},
        {"SourceSet", "TableSet", "SelectSourceDBSchemaDlg"},
        {"Dest", "MongoCollection", "SetMongoCollectionDlg"},
        {"DestSet", "MongoCollectionSet", "DestMongoCollectionListDlg"},
    };
    for (const auto& page : pages) AddPageClass(page.dialogType, page.itemType, page.page);

    RegisterSessionModelClasses();
}

std::unique_ptr<TItemMapSourceColumnOptions>
TPellucorSessionObjectFactory::NewItemMapSourceColumnOptions(const std::string& sourceItemType,
                                                             std::vector<TItemMapItem>& items) {
    return std::make_unique<TTableItemMapSourceColumnOptions>(items);
}

std::unique_ptr<TItemMapDestColumnOptions>
TPellucorSessionObjectFactory::NewItemMapDestColumnOptions(const std::string& destItemType,
                                                           std::vector<TItemMapItem>& items) {
    return std::make_unique<TMongoCollectionItemMapDestColumnOptions>(items);
}

void RegisterSessionModelClasses() {
    TRttiUtil::RegisterClass<TTableSourceOptions>();
    TRttiUtil::RegisterClass<TQuerySourceOptions>();
    TRttiUtil::RegisterClass<TSchemaChoiceOptions>();
    TRttiUtil::RegisterClass<TMongoCollectionDestOptions>();
    TRttiUtil::RegisterClass<TMongoCollectionsContainOptions>();
}

}  // namespace stilbrook
