#include "session/MongoCollectionDestOptions.h"

#include "engine/MongoConvertGlobalStore.h"
#include "engine/MongoConvertObjectFactory.h"
#include "mongo/MongoDictionary.h"
#include "mongo/MongoGlobalStore.h"
#include "mongo/MongoObjectFactory.h"
#include "mongo/MongoWriter.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/TextUtil.h"

namespace stilbrook {

TMongoCollectionDestOptions::TMongoCollectionDestOptions() { CreateWriter(); }

TMongoCollectionDestOptions::~TMongoCollectionDestOptions() = default;

void TMongoCollectionDestOptions::SaveTo(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Collection", Collection);
    ini.WriteString(section, "LoadType", LoadType);
    ini.WriteString(section, "DestFields", Join(FieldNames, "|"));
}

void TMongoCollectionDestOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    Collection = ini.ReadString(section, "Collection", "");
    LoadType = ini.ReadString(section, "LoadType", "");
    FieldNames = Split(ini.ReadString(section, "DestFields", ""), '|');
}

bool TMongoCollectionDestOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TMongoCollectionDestOptions*>(&other);
    return that != nullptr && Collection == that->Collection && LoadType == that->LoadType &&
           TDestOptions::Equals(other);
}

void TMongoCollectionDestOptions::Refresh() {
    CollectionFields =
        TMongoGlobalStore::MongoObjectFactory().Get().Dictionary().GetFieldNames(Collection);
}

std::string TMongoCollectionDestOptions::GetDescription() const {
    return "Collection: " + Collection;
}

void TMongoCollectionDestOptions::CreateWriter() {
    writer_ = TMongoConvertGlobalStore::MongoConvertObjectFactory().Get().CreateDataWriter();
    SetDataWriter(writer_.get());
}

void TMongoCollectionDestOptions::FreeWriter() {
    TDestOptions::FreeWriter();
    writer_.reset();
}

void TMongoCollectionDestOptions::PrepareWriter() {
    TMongoWriter& writer = MongoWriter();
    writer.SetCollection(Collection);
    writer.SetLoadType(LoadType);
    writer.SetFieldNames(FieldNames);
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
