#include "mongo/StagingCollection.h"

#include "log/RunLog.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoCommandError.h"
#include "platform/Sha256.h"

namespace stilbrook {

namespace {

constexpr const char* kPrefix = "stilbrook.staging.";
/// MongoDB 4.2 and older allow 120 bytes for "database.collection".
constexpr std::size_t kMaxNamespace = 120;
constexpr std::int32_t kNamespaceNotFound = 26;

/// The target's entry of listCollections; empty when there is none.
TBsonDocument CollectionInfo(TMongoClient& client, const std::string& target) {
    TBsonDocument filter;
    filter.AppendUtf8("name", target);
    TBsonDocument command;
    command.AppendInt32("listCollections", 1);
    command.AppendDocument("filter", filter);
    TBsonDocument batch = client.RunCommand(command).GetDocument("cursor").GetArray("firstBatch");
    for (const auto& key : batch.Keys()) return batch.GetDocument(key);
    return TBsonDocument();
}

/// Whether mongos reports the collection sharded; a server without shards,
/// or one that will not say, has none.
bool IsSharded(TMongoClient& client, const std::string& target) {
    try {
        TBsonDocument command;
        command.AppendUtf8("collStats", target);
        TBsonDocument stats = client.RunCommand(command);
        return stats.Has("sharded") && stats.GetBool("sharded");
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

TStagingCollection::TStagingCollection(std::string database, std::string target)
    : database_(std::move(database)), target_(std::move(target)), name_(NameFor(database_, target_)) {}

std::string TStagingCollection::NameFor(const std::string& database, const std::string& target) {
    std::string name = kPrefix + target;
    if (database.size() + 1 + name.size() <= kMaxNamespace) return name;
    return kPrefix + Sha256Hex(target).substr(0, 32);
}

bool TStagingCollection::Exists(TMongoClient& client, const std::string& database, const std::string& target) {
    return !CollectionInfo(client, NameFor(database, target)).IsEmpty();
}

bool TStagingCollection::CannotSwap(TMongoClient& client, const std::string& target, std::string& reason) {
    TBsonDocument info = CollectionInfo(client, target);
    std::string type = info.Has("type") ? info.GetString("type") : "collection";
    if (type == "view") reason = "it is a view";
    if (type == "timeseries") reason = "it is a time-series collection";
    if (reason.empty() && !info.IsEmpty() && IsSharded(client, target)) reason = "it is sharded";
    return !reason.empty();
}

void TStagingCollection::Create(TMongoClient& client) {
    TBsonDocument drop;
    drop.AppendUtf8("drop", name_);
    try {
        // Servers before 7.0 refuse to drop what is not there; later ones
        // answer without the count of its indexes.
        if (client.RunCommand(drop).Has("nIndexesWas")) {
            TRunLog::Warn("Dropped the staging collection " + database_ + "." + name_ + " that an earlier run of " +
                          database_ + "." + target_ + " left unfinished");
        }
    } catch (const EMongoCommandError& error) {
        if (error.Code() != kNamespaceNotFound) throw;
    }
    TBsonDocument create;
    create.AppendUtf8("create", name_);
    // The old collection's rules hold for what goes in: a row its validator
    // refuses is a rejected row, as it would be in the collection itself.
    // They are set at creation, which needs no right beyond making it.
    TBsonDocument info = CollectionInfo(client, target_);
    if (info.Has("options")) create.Merge(info.GetDocument("options"));
    client.RunCommand(create);
}

void TStagingCollection::SwapIn(TMongoClient& client) {
    int indexes = CopyIndexes(client);
    TBsonDocument rename;
    rename.AppendUtf8("renameCollection", database_ + "." + name_);
    rename.AppendUtf8("to", database_ + "." + target_);
    rename.AppendBool("dropTarget", true);
    client.RunAdminCommand(rename);
    if (indexes < 0) {
        TRunLog::Info("Put the loaded documents in place as " + database_ + "." + target_ + ", a new collection");
        return;
    }
    TRunLog::Info("Swapped the loaded documents into " + database_ + "." + target_ + " (" +
                  std::to_string(indexes) + (indexes == 1 ? " index" : " indexes") +
                  " copied from the collection it replaced)");
}

int TStagingCollection::CopyIndexes(TMongoClient& client) {
    TBsonDocument list;
    list.AppendUtf8("listIndexes", target_);
    TBsonDocument batch;
    try {
        batch = client.RunCommand(list).GetDocument("cursor").GetArray("firstBatch");
    } catch (const EMongoCommandError& error) {
        if (error.Code() == kNamespaceNotFound) return -1;  // a new collection
        throw;
    }
    TBsonDocument definitions;
    int count = 0;
    for (const auto& key : batch.Keys()) {
        TBsonDocument index = batch.GetDocument(key);
        if (index.Has("name") && index.GetString("name") == "_id_") continue;
        // The version and namespace belong to the old collection's entry.
        index.Remove("v");
        index.Remove("ns");
        definitions.AppendDocument(std::to_string(count++), index);
    }
    if (count == 0) return 0;
    TBsonDocument create;
    create.AppendUtf8("createIndexes", name_);
    create.AppendArray("indexes", definitions);
    client.RunCommand(create);
    return count;
}

void TStagingCollection::Drop(TMongoClient& client) noexcept {
    try {
        TBsonDocument drop;
        drop.AppendUtf8("drop", name_);
        client.RunCommand(drop);
    } catch (const std::exception& error) {
        auto* refused = dynamic_cast<const EMongoCommandError*>(&error);
        if (refused != nullptr && refused->Code() == kNamespaceNotFound) return;
        TRunLog::Warn("Could not drop the staging collection " + database_ + "." + name_ + " (" + error.what() +
                      "); the next run of " + database_ + "." + target_ + " drops it");
    }
}

}  // namespace stilbrook
