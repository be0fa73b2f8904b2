#pragma once

#include "KeyTable.h"
#include "OwnedBson.h"

#include <bson/bson.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace stilbrook::mongoserver {

class QueryMatcher;

/// One index as listIndexes shows it. Only unique indexes keep entries:
/// queries scan, so a plain index is just remembered.
struct IndexDefinition {
    std::string name;
    std::string keySpec;  // BSON bytes of the key document, e.g. {a: 1, b: -1}
    std::vector<std::string> fields;
    bool unique = false;
    bool sparse = false;  // documents lacking every indexed field stay out of it
};

/// The documents of one collection in insertion order, with its indexes.
/// Not thread-safe: Storage's lock guards it.
class Collection {
public:
    explicit Collection(std::string ns);

    const std::string& Namespace() const { return ns_; }
    void SetNamespace(std::string ns) { ns_ = std::move(ns); }
    size_t Size() const { return docs_.size(); }
    /// Throws CommandError 11000 when a unique index already holds the key.
    void Insert(StoredDocument doc);
    /// Replaces the document at position seq (from Scan); throws like Insert.
    void Replace(uint64_t seq, StoredDocument doc);
    void Remove(uint64_t seq);
    /// The position of the document with this _id, or 0.
    uint64_t FindById(const bson_value_t& id) const;
    const StoredDocument& At(uint64_t seq) const { return docs_.at(seq); }
    /// Positions of the documents matching, in insertion order, at most
    /// maxCount of them (all when negative).
    std::vector<uint64_t> Matching(const QueryMatcher& matcher, int64_t maxCount = -1) const;

    /// Calls visit(seq, doc) in insertion order until it returns false.
    template <typename Visit>
    void Scan(Visit visit) const {
        for (const auto& [seq, doc] : docs_) {
            if (!visit(seq, doc)) return;
        }
    }

    std::vector<IndexDefinition> Indexes() const;
    /// False when an identical index exists. Throws CommandError on a name or
    /// key conflict, or 11000 when existing documents break a new unique index.
    bool CreateIndex(const IndexDefinition& definition);
    bool DropIndex(const std::string& name);
    void DropAllIndexes();

private:
    struct Index {
        IndexDefinition definition;
        KeyTable entries;
    };

    /// The index key of doc; empty when a sparse index leaves doc out.
    std::string KeyOf(const Index& index, const bson_t* doc) const;
    void CheckUnique(const std::vector<std::string>& keys, const bson_t* doc, uint64_t self) const;
    std::vector<std::string> KeysOf(const bson_t* doc) const;
    [[noreturn]] void ThrowDuplicate(const Index& index, const bson_t* doc) const;

    std::string ns_;
    std::map<uint64_t, StoredDocument> docs_;
    std::vector<Index> indexes_;  // [0] is always _id_
    uint64_t nextSeq_ = 1;
};

}  // namespace stilbrook::mongoserver
