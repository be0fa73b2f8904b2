#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "mongo/BsonDocument.h"
#include "mongo/BsonView.h"

namespace stilbrook {

class TMongoClient;

/// A cursor over the documents of a collection that match a filter, fetching
/// further batches as it goes. The client must outlive the query.
class TMongoQuery {
public:
    /// `selector` chooses the fields (empty: all); `batchSize` 0 leaves the
    /// server's default.
    TMongoQuery(TMongoClient& client, const std::string& collection, const TBsonDocument& filter,
                const TBsonDocument& selector, std::int32_t batchSize = 0);
    /// With the order of `sort` (empty: the server's) after skipping `skip`
    /// documents.
    TMongoQuery(TMongoClient& client, const std::string& collection, const TBsonDocument& filter,
                const TBsonDocument& selector, const TBsonDocument& sort, std::int64_t skip);
    /// A read of a whole collection in the order of a sort: large sorts
    /// without an index spill to the server's disk instead of failing.
    struct TOrder {
        TBsonDocument Sort;
        std::int32_t BatchSize = 0;
    };
    TMongoQuery(TMongoClient& client, const std::string& collection, const TBsonDocument& filter,
                const TBsonDocument& selector, const TOrder& order);
    ~TMongoQuery();
    TMongoQuery(const TMongoQuery&) = delete;
    TMongoQuery& operator=(const TMongoQuery&) = delete;

    /// The next document into `document`; false when none remain. Raises on
    /// a server or network failure.
    bool Next(TBsonDocument& document);
    /// The same, without a copy: the view holds until the next call.
    bool Next(TBsonView& document);

private:
    void Start(TMongoClient& client, const std::string& collection, const TBsonDocument& filter,
               const TBsonDocument& options);

    struct Handle;
    std::unique_ptr<Handle> handle_;
};

}  // namespace stilbrook
