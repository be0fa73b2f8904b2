#include "wizard/WizardPartFactory.h"

#include "base/RttiUtil.h"
#include "platform/Exceptions.h"
#include "session/ConvertGlobalStore.h"
#include "session/ConvertSessionObjectFactory.h"
#include "session/ConvertTypeOptions.h"
#include "wizard/1ItemDestSetController.h"
#include "wizard/1ItemSourceSetController.h"
#include "wizard/ConvertExecuteUIPackage.h"
#include "wizard/ConvertSessionExecuteController.h"
#include "wizard/ConvertUIPackage.h"
#include "wizard/DestController.h"
#include "wizard/DocumentPreviewUIPackage.h"
#include "wizard/FieldMapUIPackage.h"
#include "wizard/IncrementalUIPackage.h"
#include "wizard/ItemMapUIPackage.h"
#include "wizard/NItemConvertExecuteUIPackage.h"
#include "wizard/NItemDestSetController.h"
#include "wizard/NItemDestSetUIPackage.h"
#include "wizard/NToNItemMapController.h"
#include "wizard/NItemConvertSessionExecuteController.h"
#include "wizard/NItemSourceSetController.h"
#include "wizard/NItemSourceSetUIPackage.h"
#include "wizard/NullFieldMapController.h"
#include "wizard/NullItemMapController.h"
#include "wizard/ShowDataSourceController.h"
#include "wizard/ShowDataSourceUIPackage.h"
#include "wizard/WizardPage.h"
#include "wizard/MongoCollectionDestController.h"
#include "wizard/MongoCollectionDestUIPackage.h"
#include "wizard/MongoCollectionFieldMapController.h"
#include "wizard/MongoCollectionsContainController.h"
#include "wizard/MongoCollectionsContainUIPackage.h"
#include "wizard/QuerySourceController.h"
#include "wizard/QuerySourceUIPackage.h"
#include "wizard/SchemaChoiceController.h"
#include "wizard/SchemaChoiceUIPackage.h"
#include "wizard/TableSourceController.h"
#include "wizard/TableSourceUIPackage.h"

namespace stilbrook {
namespace {

template <class T>
std::unique_ptr<T> CreateNamedPart(const std::string& className, const std::string& baseName) {
    return TRttiUtil::CreateAs<T>(TRttiUtil::QualifiedName(className), baseName);
}

bool IsDestSet(const TConvertTypeOptions& options) {
    return options.DestType == "MongoCollectionSet" || options.DestType == "TableSet";
}

}  // namespace

TWizardPartFactory::TWizardPartFactory(const TConvertSessionObjectFactory& sessions) : sessions_(sessions) {
    // Parts are created by the names in the class tables; the registry is
    // filled once, before the first part is made.
    static const bool registered = (RegisterWizardClasses(), true);
    (void)registered;
}

TWizardPartFactory TWizardPartFactory::Current() {
    return TWizardPartFactory(TConvertGlobalStore::SessionObjectFactory().Get());
}

std::unique_ptr<TSourceUIPackage> TWizardPartFactory::NewSourceUIPackage(const std::string& type) const {
    const std::string name = sessions_.GetSourceTypeClass(type, "SourceUIPackage");
    if (name == "ShowDataSourceUIPackage") return std::make_unique<TShowDataSourceUIPackage>(type + "_Origin");
    return CreateNamedPart<TSourceUIPackage>(name, "TSourceUIPackage");
}

std::unique_ptr<TSourceController> TWizardPartFactory::NewSourceController(const std::string& type) const {
    const std::string name = sessions_.GetSourceTypeClass(type, "SourceController");
    if (name == "ShowDataSourceController") return std::make_unique<TShowDataSourceController>(type + "_Origin");
    return CreateNamedPart<TSourceController>(name, "TSourceController");
}

std::unique_ptr<TUIPackage> TWizardPartFactory::NewSourceSetChoiceUIPackage(const std::string& type) const {
    return CreateNamedPart<TUIPackage>(sessions_.GetSourceTypeClass(type, "SourceSetChoiceUIPackage"), "TUIPackage");
}

std::unique_ptr<TDataConvertController> TWizardPartFactory::NewSourceSetChoiceController(
    const std::string& type) const {
    return CreateNamedPart<TDataConvertController>(sessions_.GetSourceTypeClass(type, "SourceSetChoiceController"),
                                                   "TDataConvertController");
}

std::unique_ptr<TUIPackage> TWizardPartFactory::NewDestUIPackage(const std::string& type) const {
    return CreateNamedPart<TUIPackage>(sessions_.GetDestTypeClass(type, "DestUIPackage"), "TUIPackage");
}

std::unique_ptr<TDestController> TWizardPartFactory::NewDestController(const std::string& type) const {
    return CreateNamedPart<TDestController>(sessions_.GetDestTypeClass(type, "DestController"), "TDestController");
}

std::unique_ptr<TUIPackage> TWizardPartFactory::NewDestSetContainUIPackage(const std::string& type) const {
    return CreateNamedPart<TUIPackage>(sessions_.GetDestTypeClass(type, "DestSetContainUIPackage"), "TUIPackage");
}

std::unique_ptr<TDataConvertController> TWizardPartFactory::NewDestSetContainController(
    const std::string& type) const {
    return CreateNamedPart<TDataConvertController>(sessions_.GetDestTypeClass(type, "DestSetContainController"),
                                                   "TDataConvertController");
}

std::unique_ptr<TUIPackage> TWizardPartFactory::NewSourceAreaUIPackage(const TConvertTypeOptions& options) const {
    const std::string itemType = TConvertTypeOptions::ItemTypeOf(options.SourceType);
    switch (options.Shape()) {
        case TSessionShape::OneToOne: return NewSourceUIPackage(options.SourceType);
        case TSessionShape::NToOne: return std::make_unique<TNItemSourceSetUIPackage>(itemType, "SetTypeNTo1");
        case TSessionShape::NToN: return std::make_unique<TNItemSourceSetUIPackage>(itemType, "SetTypeNToN");
        default: RaiseShapeError("NewSourceAreaUIPackage", options);
    }
}

std::unique_ptr<TUIPackage> TWizardPartFactory::NewDestAreaUIPackage(const TConvertTypeOptions& options) const {
    switch (options.Shape()) {
        case TSessionShape::OneToOne:
        case TSessionShape::NToOne: return NewDestUIPackage(options.DestType);
        case TSessionShape::NToN:
            return std::make_unique<TNItemDestSetUIPackage>(TConvertTypeOptions::ItemTypeOf(options.DestType));
        default: RaiseShapeError("NewDestAreaUIPackage", options);
    }
}

std::unique_ptr<TDataConvertController> TWizardPartFactory::NewSourceSetController(
    const TConvertTypeOptions& options) const {
    const std::string itemType = TConvertTypeOptions::ItemTypeOf(options.SourceType);
    switch (options.Shape()) {
        case TSessionShape::OneToOne: return std::make_unique<T1ItemSourceSetController>(options.SourceType);
        case TSessionShape::NToOne: return std::make_unique<TNItemSourceSetController>(itemType, "SetTypeNTo1");
        case TSessionShape::NToN: return std::make_unique<TNItemSourceSetController>(itemType, "SetTypeNToN");
        default: RaiseShapeError("NewSourceSetController", options);
    }
}

std::unique_ptr<TDestSetController> TWizardPartFactory::NewDestSetController(
    const TConvertTypeOptions& options) const {
    switch (options.Shape()) {
        case TSessionShape::OneToOne:
        case TSessionShape::NToOne: return std::make_unique<T1ItemDestSetController>(options.DestType);
        case TSessionShape::NToN:
            return std::make_unique<TNItemDestSetController>(TConvertTypeOptions::ItemTypeOf(options.DestType));
        default: RaiseShapeError("NewDestSetController", options);
    }
}

std::unique_ptr<TUIPackage> TWizardPartFactory::NewExecuteUIPackage(const TConvertTypeOptions& options) const {
    switch (options.Shape()) {
        case TSessionShape::OneToOne: return std::make_unique<TConvertExecuteUIPackage>();
        case TSessionShape::NToOne:
        case TSessionShape::NToN: return std::make_unique<TNItemConvertExecuteUIPackage>();
        default: RaiseShapeError("NewExecuteUIPackage", options);
    }
}

std::unique_ptr<TConvertSessionExecuteController> TWizardPartFactory::NewExcuteController(
    const TConvertTypeOptions& options) const {
    switch (options.Shape()) {
        case TSessionShape::OneToOne: return std::make_unique<TConvertSessionExecuteController>();
        case TSessionShape::NToOne:
        case TSessionShape::NToN: return std::make_unique<TNItemConvertSessionExecuteController>();
        default: RaiseShapeError("NewExcuteController", options);
    }
}

std::unique_ptr<TUIPackage> TWizardPartFactory::NewItemMapUIPackage(const TConvertTypeOptions& options) const {
    switch (options.Shape()) {
        case TSessionShape::OneToOne:
        case TSessionShape::NToOne: return std::make_unique<TPartUIPackage>();
        case TSessionShape::NToN: return std::make_unique<TItemMapUIPackage>();
        default: RaiseShapeError("NewItemMapUIPackage", options);
    }
}

std::unique_ptr<TItemMapController> TWizardPartFactory::NewItemMapController(
    const TConvertTypeOptions& options) const {
    switch (options.Shape()) {
        case TSessionShape::OneToOne:
        case TSessionShape::NToOne: return std::make_unique<TNullItemMapController>();
        case TSessionShape::NToN: return std::make_unique<TNToNItemMapController>();
        default: return nullptr;
    }
}

std::unique_ptr<TFieldMapController> TWizardPartFactory::NewFieldMapController(
    const TConvertTypeOptions& options) const {
    if (IsDestSet(options)) return std::make_unique<TNullFieldMapController>();
    const std::string name = sessions_.GetDestTypeClass(options.DestType, "FieldMapController");
    if (name == "MongoCollectionFieldMapController") return std::make_unique<TMongoCollectionFieldMapController>();
    RaiseShapeError("NewFieldMapController", options);
}

std::unique_ptr<TUIPackage> TWizardPartFactory::NewFieldMapUIPackage(const TConvertTypeOptions& options) const {
    if (IsDestSet(options)) return std::make_unique<TPartUIPackage>();
    return std::make_unique<TFieldMapUIPackage>();
}

std::unique_ptr<TUIPackage> TWizardPartFactory::NewIncrementalUIPackage(const TConvertTypeOptions& options) const {
    if (options.Shape() == TSessionShape::OneToOne) return std::make_unique<TIncrementalUIPackage>();
    return std::make_unique<TPartUIPackage>();
}

std::unique_ptr<TUIPackage> TWizardPartFactory::NewPreviewUIPackage(const TConvertTypeOptions&) const {
    return std::make_unique<TDocumentPreviewUIPackage>();
}

std::unique_ptr<TConvertUIPackage> TWizardPartFactory::NewConvertUIPackage(
    const TConvertTypeOptions& options) const {
    return std::make_unique<TConvertUIPackage>(options);
}

std::unique_ptr<TWizardPage> TWizardPartFactory::NewWizardDialog(const std::string& itemType,
                                                                 const std::string& dialogType) const {
    const std::string page = sessions_.GetPageClass(itemType, dialogType);
    if (!page.empty()) return NewPage(page);
    if (dialogType == "Summary") return NewPage(itemType == "Table" ? "PreviewSummaryDlg" : "SimpleSummaryDlg");
    if (dialogType == "Convert") {
        return NewPage(itemType.find("Set") != std::string::npos ? "OutputAllDlg" : "OutputDlg");
    }
    throw EStilbrook("Error ItemType/DlgType: " + itemType + "/" + dialogType);
}

std::unique_ptr<TWizardPage> TWizardPartFactory::NewPage(const std::string& className) {
    return TRttiUtil::CreateAs<TWizardPage>(TRttiUtil::QualifiedName(className), "TWizardDlg");
}

void TWizardPartFactory::RaiseShapeError(const std::string& operation, const TConvertTypeOptions& options) {
    // The text names the session factory, as it always has: logs and fault
    // reports are searched by it.
    throw EStilbrook("TConvertSessionObjectFactory." + operation +
                     " Error ConvertTypeOptions: " + options.GetDescription());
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

}  // namespace stilbrook
