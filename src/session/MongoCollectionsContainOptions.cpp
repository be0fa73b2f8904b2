#include "session/MongoCollectionsContainOptions.h"

#include <algorithm>

#include "base/ConfigSettings.h"
#include "mongo/MongoDictionary.h"
#include "mongo/MongoObjectFactory.h"
#include "platform/IniFile.h"
#include "platform/TextUtil.h"
#include "session/MongoCollectionDestOptions.h"

namespace stilbrook {

void TMongoCollectionsContainOptions::SetServices(const TSessionServices& services) {
    TDestSetContainOptions::SetServices(services);
    // A new model lists the collections the target has now.
    Refresh();
}

void TMongoCollectionsContainOptions::SaveTo(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "LoadType", LoadType);
}

void TMongoCollectionsContainOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    // Files saved by earlier versions may hold the caption's mnemonic
    // ("&Replace"): the "&" is no part of the load type.
    LoadType = ReplaceAll(ini.ReadString(section, "LoadType", ""), "&", "");
}

bool TMongoCollectionsContainOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TMongoCollectionsContainOptions*>(&other);
    return that != nullptr && LoadType == that->LoadType;
}

void TMongoCollectionsContainOptions::Refresh() {
    Collections = Services().Mongo().Dictionary().GetCollections();
}

std::string TMongoCollectionsContainOptions::GetDescription() const {
    return Services().Mongo().Dictionary().GetDatabaseName();
}

void TMongoCollectionsContainOptions::ConfigDestOptions(TDestOptions& destOptions,
                                                        const std::string& item) {
    auto& collection = dynamic_cast<TMongoCollectionDestOptions&>(destOptions);
    collection.Collection = NormalizeItemName(item);
    collection.LoadType = LoadType;
    collection.ClearFields();
    collection.Refresh();
}

bool TMongoCollectionsContainOptions::IsNewItem(const std::string& name) const {
    return std::none_of(Collections.begin(), Collections.end(),
                        [&](const std::string& existing) { return SameText(existing, name); });
}

std::string TMongoCollectionsContainOptions::LoadSummary() const {
    if (SameText(LoadType, "Merge")) {
        return "Merge: each row replaces the document of its key in its collection, or is added.";
    }
    if (!SameText(LoadType, "Replace")) return "Append: adds the rows to each collection's documents.";
    if (!TConfigSettings::Current().AtomicReplace) return "Replace: empties each collection first, then loads it.";
    return "Replace: replaces each collection when its load has verified; until then it keeps its documents.";
}

}  // namespace stilbrook
