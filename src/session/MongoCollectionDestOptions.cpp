#include "session/MongoCollectionDestOptions.h"

#include "base/ConfigSettings.h"
#include "mongo/MongoConvertObjectFactory.h"
#include "mongo/FieldPaths.h"
#include "mongo/MongoDictionary.h"
#include "mongo/MongoNames.h"
#include "mongo/MongoObjectFactory.h"
#include "mongo/MongoWriter.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/TextUtil.h"

namespace stilbrook {

TMongoCollectionDestOptions::TMongoCollectionDestOptions() = default;

TMongoCollectionDestOptions::~TMongoCollectionDestOptions() = default;

void TMongoCollectionDestOptions::SaveTo(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Collection", Collection);
    ini.WriteString(section, "LoadType", LoadType);
    ini.WriteString(section, "DestFields", Join(FieldNames, "|"));
}

void TMongoCollectionDestOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    Collection = ini.ReadString(section, "Collection", "");
    // Files saved by earlier versions may hold the caption's mnemonic
    // ("&Replace"): the "&" is no part of the load type.
    LoadType = ReplaceAll(ini.ReadString(section, "LoadType", ""), "&", "");
    FieldNames = Split(ini.ReadString(section, "DestFields", ""), '|');
    // A map that would drop a column is refused before anything runs.
    TFieldPaths::CheckMap(FieldNames, "collection " + Collection);
}

bool TMongoCollectionDestOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TMongoCollectionDestOptions*>(&other);
    return that != nullptr && Collection == that->Collection && LoadType == that->LoadType &&
           TDestOptions::Equals(other);
}

void TMongoCollectionDestOptions::Refresh() {
    TMongoDictionary& dictionary = Services().Mongo().Dictionary();
    // A name MongoDB refuses has no fields; the item fails when it is run.
    if (!TMongoNames::CollectionProblem(dictionary.GetDatabaseName(), Collection).empty()) {
        CollectionFields.clear();
        return;
    }
    CollectionFields = dictionary.GetFieldNames(Collection);
}

bool TMongoCollectionDestOptions::Merges() const { return SameText(LoadType, "Merge"); }

std::string TMongoCollectionDestOptions::LoadSummary() const {
    TMongoDictionary& dictionary = Services().Mongo().Dictionary();
    std::int64_t documents = dictionary.CountDocuments(Collection);
    std::string count = documents < 0 ? "the" : "the " + std::to_string(documents);
    if (Merges()) {
        return "Merge: each row replaces the document of its key in " + Collection + " (" + count +
               " documents now), or is added.";
    }
    if (!SameText(LoadType, "Replace")) {
        if (documents == 0) return "Append: fills " + Collection + ", which holds no documents now.";
        return "Append: adds the rows to " + count + " documents of " + Collection + ".";
    }
    if (!TConfigSettings::Current().AtomicReplace) {
        return "Replace: empties " + Collection + " first (" + count + " documents), then loads it.";
    }
    if (documents == 0) return "Replace: fills " + Collection + " when the load has verified.";
    return "Replace: replaces " + count + " documents of " + Collection +
           " when the load has verified; until then it keeps them.";
}

std::string TMongoCollectionDestOptions::GetDescription() const {
    return "Collection: " + Collection;
}

void TMongoCollectionDestOptions::SetServices(const TSessionServices& services) {
    TDestOptions::SetServices(services);
    CreateWriter();
}

void TMongoCollectionDestOptions::CreateWriter() {
    writer_ = Services().Writers().CreateDataWriter();
    SetDataWriter(writer_.get());
}

void TMongoCollectionDestOptions::FreeWriter() {
    TDestOptions::FreeWriter();
    writer_.reset();
}

void TMongoCollectionDestOptions::PrepareWriter() {
    // Fails the item before any row is read, not every row on its own.
    TMongoNames::CheckTargetCollection(
        Services().Mongo().Dictionary().GetDatabaseName(), Collection);
    // A load type the writer does not know would append in silence.
    if (!LoadType.empty() && !SameText(LoadType, "Append") && !SameText(LoadType, "Replace") && !Merges()) {
        throw EStilbrook("Unknown load type \"" + LoadType + "\" for collection " + Collection +
                         ": Append, Replace or Merge.");
    }
    TMongoWriter& writer = MongoWriter();
    writer.SetCollection(Collection);
    writer.SetLoadType(LoadType);
    writer.SetFieldNames(FieldNames);
    writer.SetMergeKey(MergeKeyFields, IdFromKey);
    writer.SetPreview(Preview);
    writer.SetShare(Share);
    writer.WriteRangeInto(RangeStaging);
    writer.SetPreviewSink(Preview ? PreviewSink : nullptr);
}

void TMongoCollectionDestOptions::RefreshAfterNTo1First(const std::vector<std::string>& fieldNames) {
    FieldNames = fieldNames;
    MongoWriter().SetFieldNames(FieldNames);
}

TMongoWriter& TMongoCollectionDestOptions::MongoWriter() const {
    if (!writer_) throw EStilbrook(ClassName() + " has no writer.");
    return *writer_;
}

}  // namespace stilbrook
