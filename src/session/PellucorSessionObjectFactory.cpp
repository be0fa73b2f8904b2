#include "session/PellucorSessionObjectFactory.h"

#include "wizard/MongoCollectionDestController.h"
#include "wizard/MongoCollectionDestUIPackage.h"
#include "wizard/MongoCollectionFieldMapController.h"
#include "wizard/MongoCollectionsContainController.h"
#include "wizard/MongoCollectionsContainUIPackage.h"
#include "wizard/QuerySourceController.h"
#include "wizard/SchemaChoiceController.h"
#include "wizard/SchemaChoiceUIPackage.h"
#include "wizard/QuerySourceUIPackage.h"
#include "wizard/TableSourceController.h"
#include "wizard/TableSourceUIPackage.h"
#include "wizard/WizardPage.h"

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

    RegisterSessionModelClasses();
    RegisterWizardClasses();
}

std::unique_ptr<TFieldMapController> TPellucorSessionObjectFactory::NewFieldMapController(
    const TConvertTypeOptions& options) {
    if (options.Shape() == TSessionShape::NToN) return TConvertSessionObjectFactory::NewFieldMapController(options);
    return std::make_unique<TMongoCollectionFieldMapController>();
}

std::unique_ptr<TWizardPage> TPellucorSessionObjectFactory::NewWizardDialog(const std::string& itemType,
                                                                           const std::string& dialogType) {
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
    for (const auto& page : pages) {
        if (dialogType == page.dialogType && itemType == page.itemType) return NewPage(page.page);
    }
    return TConvertSessionObjectFactory::NewWizardDialog(itemType, dialogType);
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

void RegisterWizardClasses() {
    TRttiUtil::RegisterClass<TTableSourceUIPackage>();
    TRttiUtil::RegisterClass<TQuerySourceUIPackage>();
    TRttiUtil::RegisterClass<TTableSourceController>();
    TRttiUtil::RegisterClass<TQuerySourceController>();
    TRttiUtil::RegisterClass<TSchemaChoiceUIPackage>();
    TRttiUtil::RegisterClass<TSchemaChoiceController>();
    TRttiUtil::RegisterClass<TMongoCollectionDestUIPackage>();
    TRttiUtil::RegisterClass<TMongoCollectionsContainUIPackage>();
    TRttiUtil::RegisterClass<TMongoCollectionsContainController>();
    TRttiUtil::RegisterClass<TMongoCollectionDestController>();
}

void RegisterSessionModelClasses() {
    TRttiUtil::RegisterClass<TTableSourceOptions>();
    TRttiUtil::RegisterClass<TQuerySourceOptions>();
    TRttiUtil::RegisterClass<TSchemaChoiceOptions>();
    TRttiUtil::RegisterClass<TMongoCollectionDestOptions>();
    TRttiUtil::RegisterClass<TMongoCollectionsContainOptions>();
}

}  // namespace stilbrook
