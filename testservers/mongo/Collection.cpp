/*
 * Stores documents under rising sequence numbers and enforces unique indexes on them. A write
 * first turns the document into one key per index, checks those keys against existing entries, and
 * changes indexes_ and docs_ only once the check has passed, so a duplicate error leaves both as
 * they were. The key vector runs parallel to indexes_, and an empty string in it means the index
 * holds no entry for the document. Queries scan docs_ in order, except that a single _id is looked
 * up through the first index.
 */
#include "Collection.h"

#include "BsonValueOrder.h"
#include "CommandError.h"
#include "DocumentPath.h"
#include "QueryMatcher.h"

namespace stilbrook::mongoserver {

namespace {

IndexDefinition IdIndex() {
    OwnedBson key;
    BSON_APPEND_INT32(key.get(), "_id", 1);
    return {"_id_", key.Bytes(), {"_id"}, true};
}

}  // namespace

Collection::Collection(std::string ns) : ns_(std::move(ns)) {
    indexes_.push_back({IdIndex(), {}});
}

// A missing field counts as null, so under a non-sparse unique index on a, two documents without a
// collide. With a sparse index on a and b, {a: 1} still gets a key made of 1 and null, while {c:
// 1} gets the empty one.
std::string Collection::KeyOf(const Index& index, const bson_t* doc) const {
    std::string key;
    bool anyPresent = false;
    for (const auto& field : index.definition.fields) {
        bson_value_t value = BsonValueOrder::Null();
        // FindFirst stands left of || so that it runs for each field; the other way round, value
        // would stay null once an earlier field had been found.
        anyPresent = DocumentPath::FindFirst(doc, field, value) || anyPresent;
        BsonValueOrder::AppendKey(value, key);
    }
    return (index.definition.sparse && !anyPresent) ? std::string() : key;
}

std::vector<std::string> Collection::KeysOf(const bson_t* doc) const {
    std::vector<std::string> keys;
    for (const auto& index : indexes_) {
        keys.push_back(index.definition.unique ? KeyOf(index, doc) : std::string());
    }
    return keys;
}

void Collection::ThrowDuplicate(const Index& index, const bson_t* doc) const {
    OwnedBson dupKey;
    for (const auto& field : index.definition.fields) {
        bson_value_t value = BsonValueOrder::Null();
        DocumentPath::FindFirst(doc, field, value);
        bson_append_value(dupKey.get(), field.c_str(), -1, &value);
    }
    char* json = bson_as_relaxed_extended_json(dupKey.get(), nullptr);
    std::string message = "E11000 duplicate key error collection: " + ns_ + " index: " + index.definition.name +
                          " dup key: " + (json ? json : "{}");
    // Freed before the throw, which would otherwise skip it; message holds its own copy of the
    // text.
    bson_free(json);
    throw CommandError(11000, "DuplicateKey", message);
}

// self is the position being replaced, whose own entry is no conflict. Insert passes 0, which no
// document has because numbering starts at 1.
void Collection::CheckUnique(const std::vector<std::string>& keys, const bson_t* doc, uint64_t self) const {
    for (size_t i = 0; i < indexes_.size(); ++i) {
        if (!indexes_[i].definition.unique || keys[i].empty()) continue;
        uint64_t holder = indexes_[i].entries.Find(keys[i]);
        if (holder != 0 && holder != self) ThrowDuplicate(indexes_[i], doc);
    }
}

void Collection::Insert(StoredDocument doc) {
    BsonView view(*doc);
    auto keys = KeysOf(view.get());
    CheckUnique(keys, view.get(), 0);
    uint64_t seq = nextSeq_++;
    for (size_t i = 0; i < indexes_.size(); ++i) {
        if (!keys[i].empty()) indexes_[i].entries.Insert(std::move(keys[i]), seq);
    }
    docs_.emplace_hint(docs_.end(), seq, std::move(doc));
}

void Collection::Replace(uint64_t seq, StoredDocument doc) {
    BsonView newView(*doc);
    auto newKeys = KeysOf(newView.get());
    CheckUnique(newKeys, newView.get(), seq);
    // at() throws for an unknown seq, before any index entry has been touched.
    BsonView oldView(*docs_.at(seq));
    auto oldKeys = KeysOf(oldView.get());
    for (size_t i = 0; i < indexes_.size(); ++i) {
        if (!indexes_[i].definition.unique) continue;
        // The old key goes first: if the key is unchanged, inserting before erasing would meet the
        // existing entry and then delete it.
        if (!oldKeys[i].empty()) indexes_[i].entries.Erase(oldKeys[i], seq);
        if (!newKeys[i].empty()) indexes_[i].entries.Insert(std::move(newKeys[i]), seq);
    }
    docs_[seq] = std::move(doc);
}

void Collection::Remove(uint64_t seq) {
    auto it = docs_.find(seq);
    if (it == docs_.end()) return;
    BsonView view(*it->second);
    auto keys = KeysOf(view.get());
    for (size_t i = 0; i < indexes_.size(); ++i) {
        if (!keys[i].empty()) indexes_[i].entries.Erase(keys[i], seq);
    }
    docs_.erase(it);
}

uint64_t Collection::FindById(const bson_value_t& id) const {
    std::string key;
    BsonValueOrder::AppendKey(id, key);
    return indexes_[0].entries.Find(key);
}

std::vector<uint64_t> Collection::Matching(const QueryMatcher& matcher, int64_t maxCount) const {
    std::vector<uint64_t> hits;
    if (maxCount == 0) return hits;
    bson_value_t id;
    // At most one document can hold a given _id, so the index answers without a scan and a
    // positive maxCount needs no check.
    if (matcher.SingleId(id)) {
        if (uint64_t seq = FindById(id)) hits.push_back(seq);
        return hits;
    }
    for (const auto& [seq, doc] : docs_) {
        if (!matcher.MatchesAll()) {
            BsonView view(*doc);
            if (!matcher.Matches(view.get())) continue;
        }
        hits.push_back(seq);
        if (maxCount > 0 && static_cast<int64_t>(hits.size()) >= maxCount) break;
    }
    return hits;
}

std::vector<IndexDefinition> Collection::Indexes() const {
    std::vector<IndexDefinition> out;
    for (const auto& index : indexes_) out.push_back(index.definition);
    return out;
}

bool Collection::CreateIndex(const IndexDefinition& definition) {
    for (const auto& index : indexes_) {
        const auto& existing = index.definition;
        bool sameKey = existing.keySpec == definition.keySpec;
        bool sameName = existing.name == definition.name;
        if (sameKey && sameName && existing.unique == definition.unique && existing.sparse == definition.sparse) {
            return false;
        }
        if (sameName) {
            throw CommandError(86, "IndexKeySpecsConflict",
                               "An existing index has the same name as the requested index: " + definition.name);
        }
        // A shared name has already returned or thrown above, so this is the same key under
        // another name.
        if (sameKey) {
            throw CommandError(85, "IndexOptionsConflict",
                               "Index already exists with a different name: " + existing.name);
        }
    }
    // Entries are collected in a local index, so a duplicate found midway throws before indexes_
    // has changed.
    Index index{definition, {}};
    if (definition.unique) {
        for (const auto& [seq, doc] : docs_) {
            BsonView view(*doc);
            std::string key = KeyOf(index, view.get());
            if (!key.empty() && !index.entries.Insert(std::move(key), seq)) {
                ThrowDuplicate(index, view.get());
            }
        }
    }
    indexes_.push_back(std::move(index));
    return true;
}

bool Collection::DropIndex(const std::string& name) {
    if (name == "_id_") throw CommandError(72, "InvalidOptions", "cannot drop _id index");
    for (auto it = indexes_.begin(); it != indexes_.end(); ++it) {
        if (it->definition.name == name) {
            // Erasing invalidates the iterator, so the loop must end here.
            indexes_.erase(it);
            return true;
        }
    }
    return false;
}

void Collection::DropAllIndexes() {
    // Keeps just _id_ at position 0, where FindById expects it.
    indexes_.resize(1);
}

}  // namespace stilbrook::mongoserver
