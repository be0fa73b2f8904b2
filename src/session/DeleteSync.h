#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace stilbrook {

class TBsonDocument;
class TMongoClient;
class TMongoWriter;
class TSessionServices;

/// Carries the source's deletes over to a merged collection: the documents
/// whose key is no longer in the source go. The source's keys are read
/// once, typed by the merge's own writer, into a collection of keys beside
/// the target; the target's documents are then looked up there a batch at a
/// time, so that no set of keys is held in memory. The doomed keys wait in
/// a temporary file until they are all known: more than `MaxDeletePercent`
/// of the collection fails the item and deletes nothing.
class TDeleteSync {
public:
    struct TResult {
        std::int64_t Held = 0;
        std::int64_t Deleted = 0;
    };

    TDeleteSync(const TSessionServices& services, TMongoWriter& writer, int maxDeletePercent)
        : services_(services), writer_(writer), maxDeletePercent_(maxDeletePercent) {}

    /// `keySql` selects the source's key columns in key order, every row the
    /// item's source holds. Raises, having deleted nothing, when the limit
    /// would be passed or the source's key is not unique.
    TResult Run(const std::string& keySql);

private:
    struct TFileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    using TFile = std::unique_ptr<std::FILE, TFileCloser>;

    std::string KeysCollection() const;
    void LoadSourceKeys(TMongoClient& client, const std::string& keySql);
    /// The documents of the target without their key in the collection of
    /// keys, into `doomed`; answers how many there are.
    std::int64_t FindDoomed(TMongoClient& client, std::FILE* doomed, std::int64_t& held);
    std::int64_t LookUp(TMongoClient& client, const TBsonDocument& ids, const TBsonDocument& keys,
                        std::FILE* doomed);
    std::int64_t DeleteDoomed(TMongoClient& client, std::FILE* doomed);
    void DropKeys(TMongoClient& client) noexcept;

    const TSessionServices& services_;
    TMongoWriter& writer_;
    int maxDeletePercent_;
};

}  // namespace stilbrook
