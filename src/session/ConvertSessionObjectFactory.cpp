#include "session/ConvertSessionObjectFactory.h"

#include <filesystem>

#include "base/RttiUtil.h"
#include "engine/ConvertSessionExecutor.h"
#include "engine/LogConvertOutputer.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/MyIniFile.h"
#include "platform/TextUtil.h"
#include "session/1ItemDestSetOptions.h"
#include "session/1ItemSourceSetOptions.h"
#include "session/1To1ItemMapOptions.h"
#include "session/ConvertSession.h"
#include "session/ConvertTypeOptions.h"
#include "session/DestOptions.h"
#include "session/DestSetContainOptions.h"
#include "session/ItemMapDestColumnOptions.h"
#include "session/ItemMapSourceColumnOptions.h"
#include "session/NItemDestSetOptions.h"
#include "session/NItemSourceSetOptions.h"
#include "session/NTo1ItemMapOptions.h"
#include "session/NToNItemMapOptions.h"
#include "session/SourceOptions.h"
#include "session/SourceSetChoiceOptions.h"

namespace stilbrook {

namespace {

const char* const kClassError = "TConvertSessionObjectFactory.Get";

template <class T>
std::unique_ptr<T> CreateNamed(const std::string& className, const std::string& baseName) {
    return TRttiUtil::CreateAs<T>(TRttiUtil::QualifiedName(className), baseName);
}

/// The file type a "SelectFile" destination stands for, as the older
/// unload sessions store it.
std::string SelectedFileType(const std::string& fileName) {
    TMyIniFile ini(std::filesystem::absolute(fileName).string());
    std::string type = ini.ReadString("Unload", "DestType", "");
    if (type.empty() || type == "SelectFile") type = ini.ReadString("Unload", "FileType", "");
    return SameText(type, "CSV") ? "Txt" : type;
}

}  // namespace

TConvertSessionObjectFactory::~TConvertSessionObjectFactory() = default;

void TConvertSessionObjectFactory::Initialize() {
    FillExtensionMap();
    FillFileSettings();
    FillClassNames();
}

void TConvertSessionObjectFactory::AddExtension(const std::string& extension,
                                                const std::string& convertType) {
    extensionMap_.emplace_back(extension, convertType);
}

void TConvertSessionObjectFactory::AddFileSetting(const std::string& convertType,
                                                  const TSessionFileSetting& setting) {
    fileSettings_[convertType] = setting;
}

void TConvertSessionObjectFactory::AddSourceClass(const std::string& role, const std::string& type,
                                                  const std::string& name) {
    sourceClassNames_[role].emplace_back(type, name);
}

void TConvertSessionObjectFactory::AddDestClass(const std::string& role, const std::string& type,
                                                const std::string& name) {
    destClassNames_[role].emplace_back(type, name);
}

void TConvertSessionObjectFactory::AddPageClass(const std::string& dialogType, const std::string& itemType,
                                                const std::string& name) {
    pageClassNames_[{dialogType, itemType}] = name;
}

std::string TConvertSessionObjectFactory::GetPageClass(const std::string& itemType,
                                                       const std::string& dialogType) const {
    auto found = pageClassNames_.find({dialogType, itemType});
    return found == pageClassNames_.end() ? std::string() : found->second;
}

bool TConvertSessionObjectFactory::IsSessionFile(const std::string& fileName) const {
    std::string extension = std::filesystem::path(fileName).extension().string();
    for (const auto& [known, convertType] : extensionMap_) {
        if (known == extension) return true;
    }
    return false;
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::LoadSession(
    const std::string& fileName) {
    CheckIsSessionFile(fileName);
    std::unique_ptr<TConvertTypeOptions> options =
        TConvertTypeOptions::ReadConvertTypeFromFile(fileName);
    if (!options) {
        options = std::make_unique<TConvertTypeOptions>(
            GetConvertTypeByExtension(std::filesystem::path(fileName).extension().string()));
    }
    CheckConvertType(*options, fileName);
    if (options->DestType == "SelectFile") {
        options->DestType = SelectedFileType(fileName);
    } else if (options->DestType == "SelectFileSet") {
        options->DestType = SelectedFileType(fileName) + "Set";
    }
    auto session = NewSession(*options);
    session->LoadFromFile(fileName);
    return session;
}

void TConvertSessionObjectFactory::CheckIsSessionFile(const std::string& fileName) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error)) {
        throw EStilbrook("invalid session file: " + fileName + " is not a file");
    }
    // Anything without the session's section (an empty file, another file
    // given by mistake) would otherwise run as a session of defaults.
    if (!TIniFile(fileName).SectionExists("Convert")) {
        throw EStilbrook("invalid session file: " + fileName + " has no [Convert] section");
    }
}

void TConvertSessionObjectFactory::CheckConvertType(const TConvertTypeOptions& options,
                                                    const std::string& fileName) const {
    if (fileSettings_.find(options.ConvertType) == fileSettings_.end()) {
        throw EStilbrook("invalid session file: " + fileName + ": unknown ConvertType \"" +
                         options.ConvertType + "\"");
    }
    // The kind is its source type, "To" and its destination type.
    if (options.SourceType + "To" + options.DestType != options.ConvertType) {
        throw EStilbrook("invalid session file: " + fileName + ": SourceType \"" + options.SourceType +
                         "\" and DestType \"" + options.DestType + "\" do not make ConvertType \"" +
                         options.ConvertType + "\"");
    }
}

std::unique_ptr<TSessionExecutor> TConvertSessionObjectFactory::NewExecutor() {
    return std::make_unique<TConvertSessionExecutor>();
}

std::unique_ptr<TConvertOutputer> TConvertSessionObjectFactory::NewLogOutputer(
    const std::string& sessionFile, const std::string& logFile) {
    auto outputer = std::make_unique<TLogConvertOutputer>();
    outputer->SetLogFile(logFile);
    return outputer;
}

std::string TConvertSessionObjectFactory::LookUpClass(
    const std::map<std::string, TypeClassList>& table, const std::string& which,
    const std::string& type, const std::string& role) {
    std::string lookupType = (type == "Csv" || type == "Tsv") ? "Txt" : type;
    std::string method = std::string(kClassError) + which + "TypeClass";
    std::string subject = " Error " + which + "Type/ClassType: " + type + "/" + role;
    auto roleEntry = table.find(role);
    if (roleEntry == table.end()) throw EStilbrook(method + " TryGetValue False" + subject);
    for (const auto& [knownType, className] : roleEntry->second) {
        if (knownType != lookupType) continue;
        if (className.empty()) break;
        return className;
    }
    throw EStilbrook(method + " Result Empty" + subject);
}

std::string TConvertSessionObjectFactory::GetSourceTypeClass(const std::string& type,
                                                             const std::string& role) const {
    return LookUpClass(sourceClassNames_, "Source", type, role);
}

std::string TConvertSessionObjectFactory::GetDestTypeClass(const std::string& type,
                                                           const std::string& role) const {
    return LookUpClass(destClassNames_, "Dest", type, role);
}

TSessionFileSetting TConvertSessionObjectFactory::GetFileSetting(
    const std::string& convertType) const {
    auto found = fileSettings_.find(convertType);
    return found == fileSettings_.end() ? TSessionFileSetting{} : found->second;
}

std::string TConvertSessionObjectFactory::GetConvertTypeByExtension(
    const std::string& extension) const {
    for (const auto& [known, convertType] : extensionMap_) {
        if (known == extension) return convertType;
    }
    return {};
}

std::string TConvertSessionObjectFactory::GetItemsWord(const std::string& setType) {
    if (setType == "TableSet") return "tables";
    if (setType == "MongoCollectionSet") return "collections";
    return "files";
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::NewSession(
    const TConvertTypeOptions& options) {
    return std::make_unique<TConvertSession>(*this, options, GetFileSetting(options.ConvertType));
}

std::unique_ptr<TSourceOptions> TConvertSessionObjectFactory::NewSourceOptions(
    const std::string& type) {
    return Wired(CreateNamed<TSourceOptions>(GetSourceTypeClass(type, "SourceOptions"), "TSourceOptions"));
}

std::unique_ptr<TSourceSetChoiceOptions> TConvertSessionObjectFactory::NewSourceSetChoiceOptions(
    const std::string& type) {
    return Wired(CreateNamed<TSourceSetChoiceOptions>(GetSourceTypeClass(type, "SourceSetChoiceOptions"),
                                                      "TSourceSetChoiceOptions"));
}

std::unique_ptr<TDestOptions> TConvertSessionObjectFactory::NewDestOptions(const std::string& type) {
    return Wired(CreateNamed<TDestOptions>(GetDestTypeClass(type, "DestOptions"), "TDestOptions"));
}

std::unique_ptr<TDestSetContainOptions> TConvertSessionObjectFactory::NewDestSetContainOptions(
    const std::string& type) {
    return Wired(CreateNamed<TDestSetContainOptions>(GetDestTypeClass(type, "DestSetContainOptions"),
                                                     "TDestSetContainOptions"));
}

void TConvertSessionObjectFactory::RaiseShapeError(const std::string& operation,
                                                   const TConvertTypeOptions& options) {
    throw EStilbrook("TConvertSessionObjectFactory." + operation +
                     " Error ConvertTypeOptions: " + options.GetDescription());
}

std::unique_ptr<TSourceSetOptions> TConvertSessionObjectFactory::NewSourceSetOptions(
    const TConvertTypeOptions& options) {
    std::string itemType = TConvertTypeOptions::ItemTypeOf(options.SourceType);
    switch (options.Shape()) {
        case TSessionShape::OneToOne:
            return std::make_unique<T1ItemSourceSetOptions>(*this, options.SourceType);
        case TSessionShape::NToOne:
            return std::make_unique<TNItemSourceSetOptions>(*this, itemType, "SetTypeNTo1");
        case TSessionShape::NToN:
            return std::make_unique<TNItemSourceSetOptions>(*this, itemType, "SetTypeNToN");
        default: RaiseShapeError("NewSourceSetOptions", options);
    }
}

std::unique_ptr<TDestSetOptions> TConvertSessionObjectFactory::NewDestSetOptions(
    const TConvertTypeOptions& options) {
    switch (options.Shape()) {
        case TSessionShape::OneToOne:
        case TSessionShape::NToOne:
            return std::make_unique<T1ItemDestSetOptions>(*this, options.DestType);
        case TSessionShape::NToN:
            return std::make_unique<TNItemDestSetOptions>(
                *this, TConvertTypeOptions::ItemTypeOf(options.DestType));
        default: RaiseShapeError("NewDestSetOptions", options);
    }
}

std::unique_ptr<TItemMapOptions> TConvertSessionObjectFactory::NewItemMapOptions(
    const TConvertTypeOptions& options) {
    switch (options.Shape()) {
        case TSessionShape::OneToOne: return std::make_unique<T1To1ItemMapOptions>();
        case TSessionShape::NToOne: return std::make_unique<TNTo1ItemMapOptions>();
        case TSessionShape::NToN:
            return std::make_unique<TNToNItemMapOptions>(
                *this, TConvertTypeOptions::ItemTypeOf(options.SourceType),
                TConvertTypeOptions::ItemTypeOf(options.DestType));
        default: RaiseShapeError("NewItemMapOptions", options);
    }
}

}  // namespace stilbrook
