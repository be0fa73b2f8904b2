#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mongo/BsonDocument.h"
#include "mongo/BsonView.h"

namespace stilbrook {

/// Compares the documents a source's rows make with the documents a
/// collection holds, holding two documents at a time however long the
/// streams are.
///
/// With a key, both streams come sorted by it (in MongoDB's order,
/// TBsonOrder) and are merged as sorted streams: each key is equal, missing
/// from the collection, extra in it, or different, and the first keys of
/// each kind are named (a different one with its first differing field and
/// both values). Fields are matched by name, so a document whose fields only
/// stand in another order is equal; values must be of the same BSON type.
///
/// Without a key, and once a stream's keys stop rising (a key that repeats,
/// or a source ordered otherwise than MongoDB orders), both streams are read
/// again from their start and compared as multisets instead: the count of
/// each side and the sum of a hash of each document, which no order of the
/// documents changes. That says whether they are the same, not which
/// documents differ.
class TContentComparer {
public:
    /// The next document of a stream into the argument, valid until the
    /// stream's next call; false at its end.
    using TNext = std::function<bool(TBsonView&)>;
    /// A stream from its start.
    using TOpen = std::function<TNext()>;
    /// Keys named of each kind.
    static constexpr std::size_t kNamed = 10;

    struct TResult {
        /// False: compared as multisets only, for `WhyByHash`.
        bool ByKey = false;
        std::string WhyByHash;
        std::int64_t SourceDocuments = 0;
        std::int64_t TargetDocuments = 0;
        std::int64_t Equal = 0;
        std::int64_t Missing = 0;
        std::int64_t Extra = 0;
        std::int64_t Different = 0;
        std::vector<std::string> MissingKeys;
        std::vector<std::string> ExtraKeys;
        /// "<key>: field <name>: source <value>, collection <value>".
        std::vector<std::string> Differences;
        /// Compared as a whole: both sides hold the same multiset of
        /// documents.
        bool HashesEqual = false;

        bool Same() const { return ByKey ? Missing == 0 && Extra == 0 && Different == 0 : HashesEqual; }
    };

    /// `keyPaths`: the key's fields (dotted paths) in its order; none
    /// compares by hash. `idFromRows`: the source's documents carry their
    /// "_id"; otherwise the collection's "_id"s are the server's or the
    /// writer's own and take no part.
    TContentComparer(std::vector<std::string> keyPaths, bool idFromRows)
        : keyPaths_(std::move(keyPaths)), idFromRows_(idFromRows) {}

    TResult Compare(const TOpen& source, const TOpen& target);

private:
    struct THash {
        std::uint64_t A = 0;
        std::uint64_t B = 0;
    };
    struct TSide {
        TNext Next;
        TBsonView Document;
        TBsonDocument Key;
        TBsonDocument PreviousKey;
        bool Has = false;
        std::int64_t Count = 0;
    };

    /// The merge of the two streams by key; gives the key up (`ByKey` false)
    /// when either stream's keys stop rising.
    void CompareByKey(TSide& source, TSide& target, TResult& result);
    /// The next document of `side` and its key, checked to rise.
    void Advance(TSide& side, TResult& result, const char* name);
    void CompareWhole(TSide& source, TSide& target, TResult& result) const;
    void KeyOf(const TBsonView& document, TBsonDocument& key) const;
    std::string KeyText(const TBsonDocument& key) const;
    THash HashOf(const TBsonView& document) const;
    /// The first difference of two documents of one key; empty when equal.
    std::string FirstDifference(const TBsonView& source, const TBsonView& target) const;
    std::string DifferenceByName(const TBsonView& source, const TBsonView& target) const;
    bool Ignored(const char* field) const;
    void GiveUpKey(TResult& result, std::string why);

    std::vector<std::string> keyPaths_;
    bool idFromRows_;
};

}  // namespace stilbrook
