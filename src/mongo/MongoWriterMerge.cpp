// The "Merge" path of TMongoWriter: each row replaces the document of its
// key, or is inserted when there is none, so that a load run again (or over
// the same rows twice) leaves one document per key.
#include "log/RunLog.h"
#include "mongo/BsonAccess.h"
#include "mongo/FieldPaths.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoCommandError.h"
#include "mongo/MongoWriter.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"

#include <algorithm>

#include <bson/bson.h>

namespace stilbrook {

namespace {

/// What MongoDB answers for a value it cannot take; a row without its key
/// is refused with it, as the server would refuse a bad document.
constexpr std::int32_t kBadValue = 2;
constexpr const char* kKeyIndexName = "stilbrook_merge_key";

}  // namespace

void TMongoWriter::SetMergeKey(const std::vector<std::string>& keyFields, bool idFromKey) {
    keyFields_.clear();
    keyNames_.clear();
    for (const auto& field : keyFields) {
        keyFields_.push_back(TFieldPaths::StoredName(field));
        // In an "_id" of several fields, a path into embedded documents is
        // one name.
        keyNames_.push_back(idFromKey ? ReplaceAll(keyFields_.back(), ".", "_") : keyFields_.back());
    }
    idFromKey_ = idFromKey;
    MarkKeyColumns();
}

void TMongoWriter::MarkKeyColumns() {
    // Columns are bound again whenever the fields change (each table of
    // many into one collection): the key's columns are found again too.
    keyColumns_.clear();
    for (std::size_t i = 0; i < columns_.size() && i < fieldNames_.size(); ++i) {
        columns_[i].IsKey = false;
    }
    for (const auto& key : keyFields_) {
        auto at = std::find(fieldNames_.begin(), fieldNames_.end(), key);
        if (at == fieldNames_.end() || columns_.size() != fieldNames_.size()) continue;
        auto index = static_cast<std::size_t>(at - fieldNames_.begin());
        columns_[index].IsKey = true;
        keyColumns_.push_back(static_cast<int>(index));
    }
}

void TMongoWriter::KeepTarget() {
    WaitForInFlight();
    RenewLease();
}

void TMongoWriter::StartMerge() {
    CheckMergeKey();
    TMongoClient& client = Client();
    if (!idFromKey_) EnsureKeyIndex(client);
    heldBefore_ = client.Count(collection_);
    insertedBefore_ = upserts_.Inserted;
}

void TMongoWriter::CheckMergeKey() {
    if (keyFields_.empty()) {
        throw EStilbrook("A merge into collection " + collection_ + " needs a key: the source has no primary key; "
                         "name its columns in KeyFields.");
    }
    for (const auto& key : keyFields_) {
        if (std::find(fieldNames_.begin(), fieldNames_.end(), key) == fieldNames_.end()) {
            throw EStilbrook("The key field \"" + key + "\" of the merge into collection " + collection_ +
                             " is not one of its fields.");
        }
    }
    // A column mapped to "_id" is the document's id: only as the whole key
    // can it agree with the key's "_id" on every row.
    if (hasIdColumn_ && !(idFromKey_ && keyFields_.size() == 1 && keyFields_.front() == "_id")) {
        throw EStilbrook("A column of collection " + collection_ +
                         " is mapped to \"_id\": a merge then needs that column alone as its key (KeyFields) "
                         "and IdFrom=Key.");
    }
    MarkKeyColumns();
}

void TMongoWriter::EnsureKeyIndex(TMongoClient& client) {
    TBsonDocument key;
    for (const auto& field : keyFields_) key.AppendInt32(field, 1);
    TBsonDocument index;
    index.AppendDocument("key", key);
    index.AppendUtf8("name", kKeyIndexName);
    index.AppendBool("unique", true);
    TBsonDocument indexes;
    indexes.AppendDocument("0", index);
    TBsonDocument command;
    command.AppendUtf8("createIndexes", collection_);
    command.AppendArray("indexes", indexes);
    try {
        client.RunCommand(command);
    } catch (const EMongoCommandError& error) {
        throw EStilbrook("The merge into collection " + collection_ + " needs a unique index on its key (" +
                         Join(keyFields_, ", ") + "), which MongoDB did not make: " + error.what());
    }
}

void TMongoWriter::AppendKeyFilter(bson_t* filter) const {
    const bson_t* document = TBsonAccess::Raw(document_);
    auto find = [document](const std::string& field, bson_iter_t& value) {
        bson_iter_t top;
        return bson_iter_init(&top, document) && bson_iter_find_descendant(&top, field.c_str(), &value) &&
               !BSON_ITER_HOLDS_NULL(&value);
    };
    // Every key value is checked before anything is appended, so that a row
    // without its key leaves no half-made filter behind.
    bson_iter_t value;
    for (const auto& field : keyFields_) {
        if (!find(field, value)) {
            throw EMongoCommandError("The key field \"" + field + "\" is NULL: a merged row needs its whole key",
                                     kBadValue);
        }
    }
    if (idFromKey_ && keyFields_.size() == 1) {
        find(keyFields_.front(), value);
        bson_append_iter(filter, "_id", 3, &value);
        return;
    }
    bson_t id;
    bson_t* into = filter;
    if (idFromKey_) {
        bson_append_document_begin(filter, "_id", 3, &id);
        into = &id;
    }
    for (std::size_t i = 0; i < keyFields_.size(); ++i) {
        find(keyFields_[i], value);
        bson_append_iter(into, keyNames_[i].c_str(), static_cast<int>(keyNames_[i].size()), &value);
    }
    if (idFromKey_) bson_append_document_end(filter, &id);
}

TBsonDocument TMongoWriter::KeyFilter() const {
    TBsonDocument filter;
    AppendKeyFilter(TBsonAccess::Raw(filter));
    return filter;
}

const TBsonDocument& TMongoWriter::MergeStatement() {
    // One document reused from row to row: {q: the key's filter, u: the row,
    // upsert: true}.
    statement_.Clear();
    bson_t* statement = TBsonAccess::Raw(statement_);
    bson_t filter;
    bson_append_document_begin(statement, "q", 1, &filter);
    AppendKeyFilter(&filter);
    bson_append_document_end(statement, &filter);
    bson_append_document(statement, "u", 1, TBsonAccess::Raw(document_));
    bson_append_bool(statement, "upsert", 6, true);
    return statement_;
}

TBsonDocument TMongoWriter::KeyDocument(const std::vector<std::string_view>& values) {
    TBsonDocument row = std::move(document_);
    document_ = TBsonDocument();
    for (auto& nest : nests_) nest.Document.Clear();
    try {
        for (std::size_t i = 0; i < keyColumns_.size() && i < values.size(); ++i) SetValue(keyColumns_[i], values[i]);
        CloseNests();
        TBsonDocument filter = KeyFilter();
        TBsonDocument key;
        if (idFromKey_) {
            bson_iter_t id;
            bson_iter_init_find(&id, TBsonAccess::Raw(filter), "_id");
            bson_append_iter(TBsonAccess::Raw(key), "_id", 3, &id);
        } else {
            key.AppendDocument("_id", filter);
        }
        document_ = std::move(row);
        return key;
    } catch (...) {
        document_ = std::move(row);
        throw;
    }
}

bool TMongoWriter::KeyDocumentOf(const TBsonDocument& stored, TBsonDocument& key) const {
    key = TBsonDocument();
    const bson_t* document = TBsonAccess::Raw(stored);
    bson_iter_t value;
    if (idFromKey_) {
        if (!bson_iter_init_find(&value, document, "_id")) return false;
        bson_append_iter(TBsonAccess::Raw(key), "_id", 3, &value);
        return true;
    }
    TBsonDocument fields;
    for (const auto& field : keyFields_) {
        bson_iter_t top;
        if (!bson_iter_init(&top, document) || !bson_iter_find_descendant(&top, field.c_str(), &value)) return false;
        bson_append_iter(TBsonAccess::Raw(fields), field.c_str(), -1, &value);
    }
    key.AppendDocument("_id", fields);
    return true;
}

void TMongoWriter::WriteOneMerged(const TBsonDocument& statement) {
    TMongoClient& client = Client();
    std::vector<const _bson_t*> one{TBsonAccess::Raw(statement)};
    TMongoClient::TInsertOutcome outcome = client.UpsertOrdered(writeCollection_, one);
    if (!outcome.LostReason.empty()) {
        try {
            // A replacement sent again is harmless: it finds what it stored.
            RetryWhileLost(client, std::move(outcome.LostReason), [&](std::string& why) {
                outcome = client.UpsertOrdered(writeCollection_, one);
                why = outcome.LostReason;
                return why.empty();
            });
        } catch (const EConnectionLost&) {
            unacknowledged_ = 1;
            throw;
        }
    }
    if (outcome.RefusedIndex >= 0) throw EMongoCommandError(outcome.RefusedMessage, outcome.RefusedCode);
    upserts_.Inserted += static_cast<std::int64_t>(outcome.Inserted);
    upserts_.Updated += static_cast<std::int64_t>(outcome.Modified);
    upserts_.Unchanged += static_cast<std::int64_t>(outcome.Stored - outcome.Inserted - outcome.Modified);
    writtenCount_ += static_cast<std::int64_t>(outcome.Stored);
}

TMongoClient::TInsertOutcome TMongoWriter::Send(TMongoClient& client, const std::vector<const _bson_t*>& documents) {
    return merging_ ? client.UpsertOrdered(writeCollection_, documents)
                    : client.InsertOrdered(writeCollection_, documents);
}

}  // namespace stilbrook
