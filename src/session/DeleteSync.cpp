#include "session/DeleteSync.h"

#include <unordered_set>
#include <vector>

#include <bson/bson.h>

#include "mongo/BsonAccess.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoCommandError.h"
#include "mongo/MongoConnection.h"
#include "mongo/MongoObjectFactory.h"
#include "mongo/MongoQuery.h"
#include "mongo/MongoWriter.h"
#include "platform/Exceptions.h"
#include "session/SessionServices.h"
#include "sqlserver/DBConvertObjectFactory.h"
#include "sqlserver/DBReader.h"

namespace stilbrook {

namespace {

constexpr std::size_t kBatch = 1000;
constexpr std::int32_t kDuplicateKey = 11000;

/// Writes one document to the file of doomed keys.
void Keep(std::FILE* file, const TBsonDocument& document) {
    std::string_view bytes = document.Bytes();
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        throw EStilbrook("Cannot write the keys of the documents to delete to a temporary file.");
    }
}

/// The next document of the file of doomed keys; false at its end.
bool Next(std::FILE* file, std::vector<std::uint8_t>& buffer, TBsonDocument& document) {
    std::uint8_t head[4];
    if (std::fread(head, 1, 4, file) != 4) return false;
    std::uint32_t length = head[0] | head[1] << 8 | head[2] << 16 | static_cast<std::uint32_t>(head[3]) << 24;
    buffer.assign(head, head + 4);
    buffer.resize(length);
    if (length < 5 || std::fread(buffer.data() + 4, 1, length - 4, file) != length - 4) {
        throw EStilbrook("The temporary file of the keys to delete is damaged.");
    }
    document = TBsonDocument::FromBytes(buffer.data(), buffer.size());
    return true;
}

}  // namespace

std::string TDeleteSync::KeysCollection() const { return "stilbrook.keys." + writer_.Collection(); }

TDeleteSync::TResult TDeleteSync::Run(const std::string& keySql) {
    TMongoClient& client = services_.Mongo().Connection().Client();
    TResult result;
    TFile doomed(std::tmpfile());
    if (!doomed) throw EStilbrook("Cannot make a temporary file for the keys of the documents to delete.");
    try {
        DropKeys(client);
        LoadSourceKeys(client, keySql);
        std::int64_t count = FindDoomed(client, doomed.get(), result.Held);
        if (count * 100 > static_cast<std::int64_t>(maxDeletePercent_) * result.Held) {
            throw EStilbrook("SyncDeletes: " + std::to_string(count) + " of the " + std::to_string(result.Held) +
                             " documents of " + client.Database() + "." + writer_.Collection() +
                             " would be deleted, more than MaxDeletePercent=" + std::to_string(maxDeletePercent_) +
                             "%; nothing was deleted");
        }
        result.Deleted = DeleteDoomed(client, doomed.get());
    } catch (...) {
        DropKeys(client);
        throw;
    }
    DropKeys(client);
    return result;
}

void TDeleteSync::LoadSourceKeys(TMongoClient& client, const std::string& keySql) {
    std::unique_ptr<TDBReader> reader = services_.Readers().CreateDataReader();
    reader->SetSourceKind("Query");
    reader->SetSqlText(keySql);
    reader->Open();
    std::vector<TBsonDocument> keys;
    auto flush = [&] {
        std::vector<const _bson_t*> views;
        for (const auto& key : keys) views.push_back(TBsonAccess::Raw(key));
        TMongoClient::TInsertOutcome outcome = client.InsertOrdered(KeysCollection(), views);
        if (!outcome.LostReason.empty()) throw EStilbrook("Lost MongoDB while it took the source's keys: " +
                                                          outcome.LostReason);
        if (outcome.RefusedCode == kDuplicateKey) {
            throw EStilbrook("SyncDeletes needs a key that is unique in the source; " +
                             keys[static_cast<std::size_t>(outcome.RefusedIndex)].ToJson(false) +
                             " is there twice. Nothing was deleted.");
        }
        if (outcome.RefusedIndex >= 0) throw EStilbrook(outcome.RefusedMessage);
        keys.clear();
        writer_.KeepTarget();
    };
    std::vector<std::string_view> values(static_cast<std::size_t>(reader->GetColumnCount()));
    for (; reader->HasNext(); reader->Next()) {
        bool whole = true;
        for (std::size_t i = 0; i < values.size(); ++i) {
            // A row without its whole key was refused by the merge: no
            // document holds it.
            whole = whole && !reader->IsNull(static_cast<int>(i));
            values[i] = reader->GetValue(static_cast<int>(i));
        }
        if (!whole) continue;
        keys.push_back(writer_.KeyDocument(values));
        if (keys.size() >= kBatch) flush();
    }
    if (!keys.empty()) flush();
    reader->Close();
}

std::int64_t TDeleteSync::FindDoomed(TMongoClient& client, std::FILE* doomed, std::int64_t& held) {
    // Only what makes the key: the id, or the key fields beside it.
    TBsonDocument projection;
    projection.AppendInt32("_id", 1);
    if (!writer_.IdFromKey()) {
        for (const auto& field : writer_.KeyFields()) projection.AppendInt32(field, 1);
    }
    TMongoQuery target(client, writer_.Collection(), TBsonDocument(), projection, static_cast<std::int32_t>(kBatch));
    std::int64_t count = 0;
    TBsonDocument ids;
    TBsonDocument keys;
    std::size_t batched = 0;
    TBsonDocument document;
    TBsonDocument key;
    while (target.Next(document)) {
        ++held;
        // A document without the key fields is no row of the source's.
        if (!writer_.KeyDocumentOf(document, key)) continue;
        std::string index = std::to_string(batched++);
        bson_iter_t item;
        bson_iter_init_find(&item, TBsonAccess::Raw(document), "_id");
        bson_append_iter(TBsonAccess::Raw(ids), index.c_str(), -1, &item);
        bson_iter_init_find(&item, TBsonAccess::Raw(key), "_id");
        bson_append_iter(TBsonAccess::Raw(keys), index.c_str(), -1, &item);
        if (batched < kBatch) continue;
        count += LookUp(client, ids, keys, doomed);
        writer_.KeepTarget();
        ids = TBsonDocument();
        keys = TBsonDocument();
        batched = 0;
    }
    if (batched > 0) count += LookUp(client, ids, keys, doomed);
    return count;
}

/// Of a batch of the target's documents (`ids`, and `keys` at the same
/// places), keeps the ids of those whose key the source does not hold.
std::int64_t TDeleteSync::LookUp(TMongoClient& client, const TBsonDocument& ids, const TBsonDocument& keys,
                                 std::FILE* doomed) {
    TBsonDocument in;
    in.AppendArray("$in", keys);
    TBsonDocument filter;
    filter.AppendDocument("_id", in);
    TBsonDocument onlyId;
    onlyId.AppendInt32("_id", 1);
    TMongoQuery found(client, KeysCollection(), filter, onlyId, static_cast<std::int32_t>(kBatch));
    std::unordered_set<std::string> present;
    TBsonDocument document;
    while (found.Next(document)) present.emplace(document.Bytes());
    std::int64_t count = 0;
    std::vector<std::string> names = keys.Keys();
    for (const auto& name : names) {
        TBsonDocument key;
        bson_iter_t item;
        bson_iter_init_find(&item, TBsonAccess::Raw(keys), name.c_str());
        bson_append_iter(TBsonAccess::Raw(key), "_id", 3, &item);
        if (present.count(std::string(key.Bytes())) > 0) continue;
        TBsonDocument id;
        bson_iter_init_find(&item, TBsonAccess::Raw(ids), name.c_str());
        bson_append_iter(TBsonAccess::Raw(id), "_id", 3, &item);
        Keep(doomed, id);
        ++count;
    }
    return count;
}

std::int64_t TDeleteSync::DeleteDoomed(TMongoClient& client, std::FILE* doomed) {
    std::rewind(doomed);
    std::int64_t deleted = 0;
    std::vector<std::uint8_t> buffer;
    TBsonDocument id;
    auto send = [&](const TBsonDocument& ids) {
        TBsonDocument in;
        in.AppendArray("$in", ids);
        TBsonDocument filter;
        filter.AppendDocument("_id", in);
        deleted += client.Delete(writer_.Collection(), filter, false);
    };
    TBsonDocument ids;
    std::size_t batched = 0;
    while (Next(doomed, buffer, id)) {
        bson_iter_t item;
        bson_iter_init_find(&item, TBsonAccess::Raw(id), "_id");
        std::string index = std::to_string(batched++);
        bson_append_iter(TBsonAccess::Raw(ids), index.c_str(), -1, &item);
        if (batched < kBatch) continue;
        send(ids);
        writer_.KeepTarget();
        ids = TBsonDocument();
        batched = 0;
    }
    if (batched > 0) send(ids);
    return deleted;
}

void TDeleteSync::DropKeys(TMongoClient& client) noexcept {
    try {
        TBsonDocument command;
        command.AppendUtf8("drop", KeysCollection());
        client.RunCommand(command);
    } catch (const std::exception&) {
        // Not there, or the server gone: the next run drops it first.
    }
}

}  // namespace stilbrook
