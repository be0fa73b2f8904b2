// The session factory's operations that make the wizard's parts.
#include "session/ConvertSessionObjectFactory.h"

#include "base/RttiUtil.h"
#include "session/ConvertTypeOptions.h"
#include "wizard/1ItemDestSetController.h"
#include "wizard/1ItemSourceSetController.h"
#include "wizard/ConvertExecuteUIPackage.h"
#include "wizard/ConvertSessionExecuteController.h"
#include "wizard/ConvertUIPackage.h"
#include "wizard/DestController.h"
#include "wizard/FieldMapUIPackage.h"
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

std::unique_ptr<TSourceUIPackage> TConvertSessionObjectFactory::NewSourceUIPackage(const std::string& type) {
    const std::string name = GetSourceTypeClass(type, "SourceUIPackage");
    if (name == "ShowDataSourceUIPackage") return std::make_unique<TShowDataSourceUIPackage>(type + "_Origin");
    return CreateNamedPart<TSourceUIPackage>(name, "TSourceUIPackage");
}

std::unique_ptr<TSourceController> TConvertSessionObjectFactory::NewSourceController(const std::string& type) {
    const std::string name = GetSourceTypeClass(type, "SourceController");
    if (name == "ShowDataSourceController") return std::make_unique<TShowDataSourceController>(type + "_Origin");
    return CreateNamedPart<TSourceController>(name, "TSourceController");
}

std::unique_ptr<TUIPackage> TConvertSessionObjectFactory::NewSourceSetChoiceUIPackage(const std::string& type) {
    return CreateNamedPart<TUIPackage>(GetSourceTypeClass(type, "SourceSetChoiceUIPackage"), "TUIPackage");
}

std::unique_ptr<TDataConvertController> TConvertSessionObjectFactory::NewSourceSetChoiceController(
    const std::string& type) {
    return CreateNamedPart<TDataConvertController>(GetSourceTypeClass(type, "SourceSetChoiceController"),
                                                   "TDataConvertController");
}

std::unique_ptr<TUIPackage> TConvertSessionObjectFactory::NewDestUIPackage(const std::string& type) {
    return CreateNamedPart<TUIPackage>(GetDestTypeClass(type, "DestUIPackage"), "TUIPackage");
}

std::unique_ptr<TDestController> TConvertSessionObjectFactory::NewDestController(const std::string& type) {
    return CreateNamedPart<TDestController>(GetDestTypeClass(type, "DestController"), "TDestController");
}

std::unique_ptr<TUIPackage> TConvertSessionObjectFactory::NewDestSetContainUIPackage(const std::string& type) {
    return CreateNamedPart<TUIPackage>(GetDestTypeClass(type, "DestSetContainUIPackage"), "TUIPackage");
}

std::unique_ptr<TDataConvertController> TConvertSessionObjectFactory::NewDestSetContainController(
    const std::string& type) {
    return CreateNamedPart<TDataConvertController>(GetDestTypeClass(type, "DestSetContainController"),
                                                   "TDataConvertController");
}

std::unique_ptr<TUIPackage> TConvertSessionObjectFactory::NewSourceAreaUIPackage(const TConvertTypeOptions& options) {
    const std::string itemType = TConvertTypeOptions::ItemTypeOf(options.SourceType);
    switch (options.Shape()) {
        case TSessionShape::OneToOne: return NewSourceUIPackage(options.SourceType);
        case TSessionShape::NToOne: return std::make_unique<TNItemSourceSetUIPackage>(itemType, "SetTypeNTo1");
        case TSessionShape::NToN: return std::make_unique<TNItemSourceSetUIPackage>(itemType, "SetTypeNToN");
        default: RaiseShapeError("NewSourceAreaUIPackage", options);
    }
}

std::unique_ptr<TUIPackage> TConvertSessionObjectFactory::NewDestAreaUIPackage(const TConvertTypeOptions& options) {
    switch (options.Shape()) {
        case TSessionShape::OneToOne:
        case TSessionShape::NToOne: return NewDestUIPackage(options.DestType);
        case TSessionShape::NToN:
            return std::make_unique<TNItemDestSetUIPackage>(TConvertTypeOptions::ItemTypeOf(options.DestType));
        default: RaiseShapeError("NewDestAreaUIPackage", options);
    }
}

std::unique_ptr<TDataConvertController> TConvertSessionObjectFactory::NewSourceSetController(
    const TConvertTypeOptions& options) {
    const std::string itemType = TConvertTypeOptions::ItemTypeOf(options.SourceType);
    switch (options.Shape()) {
        case TSessionShape::OneToOne: return std::make_unique<T1ItemSourceSetController>(options.SourceType);
        case TSessionShape::NToOne: return std::make_unique<TNItemSourceSetController>(itemType, "SetTypeNTo1");
        case TSessionShape::NToN: return std::make_unique<TNItemSourceSetController>(itemType, "SetTypeNToN");
        default: RaiseShapeError("NewSourceSetController", options);
    }
}

std::unique_ptr<TDestSetController> TConvertSessionObjectFactory::NewDestSetController(
    const TConvertTypeOptions& options) {
    switch (options.Shape()) {
        case TSessionShape::OneToOne:
        case TSessionShape::NToOne: return std::make_unique<T1ItemDestSetController>(options.DestType);
        case TSessionShape::NToN:
            return std::make_unique<TNItemDestSetController>(TConvertTypeOptions::ItemTypeOf(options.DestType));
        default: RaiseShapeError("NewDestSetController", options);
    }
}

std::unique_ptr<TUIPackage> TConvertSessionObjectFactory::NewExecuteUIPackage(const TConvertTypeOptions& options) {
    switch (options.Shape()) {
        case TSessionShape::OneToOne: return std::make_unique<TConvertExecuteUIPackage>();
        case TSessionShape::NToOne:
        case TSessionShape::NToN: return std::make_unique<TNItemConvertExecuteUIPackage>();
        default: RaiseShapeError("NewExecuteUIPackage", options);
    }
}

std::unique_ptr<TConvertSessionExecuteController> TConvertSessionObjectFactory::NewExcuteController(
    const TConvertTypeOptions& options) {
    switch (options.Shape()) {
        case TSessionShape::OneToOne: return std::make_unique<TConvertSessionExecuteController>();
        case TSessionShape::NToOne:
        case TSessionShape::NToN: return std::make_unique<TNItemConvertSessionExecuteController>();
        default: RaiseShapeError("NewExcuteController", options);
    }
}

std::unique_ptr<TUIPackage> TConvertSessionObjectFactory::NewItemMapUIPackage(const TConvertTypeOptions& options) {
    switch (options.Shape()) {
        case TSessionShape::OneToOne:
        case TSessionShape::NToOne: return std::make_unique<TPartUIPackage>();
        case TSessionShape::NToN: return std::make_unique<TItemMapUIPackage>();
        default: RaiseShapeError("NewItemMapUIPackage", options);
    }
}

std::unique_ptr<TItemMapController> TConvertSessionObjectFactory::NewItemMapController(
    const TConvertTypeOptions& options) {
    switch (options.Shape()) {
        case TSessionShape::OneToOne:
        case TSessionShape::NToOne: return std::make_unique<TNullItemMapController>();
        case TSessionShape::NToN: return std::make_unique<TNToNItemMapController>();
        default: return nullptr;
    }
}

std::unique_ptr<TFieldMapController> TConvertSessionObjectFactory::NewFieldMapController(
    const TConvertTypeOptions& options) {
    if (IsDestSet(options)) return std::make_unique<TNullFieldMapController>();
    RaiseShapeError("NewFieldMapController", options);
}

std::unique_ptr<TUIPackage> TConvertSessionObjectFactory::NewFieldMapUIPackage(const TConvertTypeOptions& options) {
    if (IsDestSet(options)) return std::make_unique<TPartUIPackage>();
    return std::make_unique<TFieldMapUIPackage>();
}

std::unique_ptr<TUIPackage> TConvertSessionObjectFactory::NewPreviewUIPackage(const TConvertTypeOptions&) {
    return std::make_unique<TPartUIPackage>();
}

std::unique_ptr<TConvertUIPackage> TConvertSessionObjectFactory::NewConvertUIPackage(
    const TConvertTypeOptions& options) {
    return std::make_unique<TConvertUIPackage>(options);
}

std::unique_ptr<TWizardPage> TConvertSessionObjectFactory::NewWizardDialog(const std::string& itemType,
                                                                          const std::string& dialogType) {
    if (dialogType == "Summary") return NewPage(itemType == "Table" ? "PreviewSummaryDlg" : "SimpleSummaryDlg");
    if (dialogType == "Convert") {
        return NewPage(itemType.find("Set") != std::string::npos ? "OutputAllDlg" : "OutputDlg");
    }
    throw EStilbrook("Error ItemType/DlgType: " + itemType + "/" + dialogType);
}

std::unique_ptr<TWizardPage> TConvertSessionObjectFactory::NewPage(const std::string& className) {
    return TRttiUtil::CreateAs<TWizardPage>(TRttiUtil::QualifiedName(className), "TWizardDlg");
}

}  // namespace stilbrook
