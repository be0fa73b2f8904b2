#include "mongo/MongoQuery.h"

#include <mongoc/mongoc.h>

#include "mongo/BsonAccess.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoClientHandle.h"
#include "mongo/MongoNames.h"
#include "mongo/MongoCommandError.h"

namespace stilbrook {

namespace {

struct CursorDeleter {
    void operator()(mongoc_cursor_t* cursor) const { mongoc_cursor_destroy(cursor); }
};

}  // namespace

// The client comes first so that it goes last: a cursor left open when its
// connection closed (a query window after a log-off) still ends on a live
// client.
struct TMongoQuery::Handle {
    std::shared_ptr<TMongoClient::Handle> client;
    CollectionPtr collection;
    std::unique_ptr<mongoc_cursor_t, CursorDeleter> cursor;
};

TMongoQuery::TMongoQuery(TMongoClient& client, const std::string& collection,
                         const TBsonDocument& filter, const TBsonDocument& selector,
                         std::int32_t batchSize)
    : handle_(std::make_unique<Handle>()) {
    TBsonDocument options;
    if (!selector.IsEmpty()) options.AppendDocument("projection", selector);
    if (batchSize > 0) options.AppendInt32("batchSize", batchSize);
    Start(client, collection, filter, options);
}

TMongoQuery::TMongoQuery(TMongoClient& client, const std::string& collection, const TBsonDocument& filter,
                         const TBsonDocument& selector, const TBsonDocument& sort, std::int64_t skip)
    : handle_(std::make_unique<Handle>()) {
    TBsonDocument options;
    if (!selector.IsEmpty()) options.AppendDocument("projection", selector);
    if (!sort.IsEmpty()) options.AppendDocument("sort", sort);
    if (skip > 0) options.AppendInt64("skip", skip);
    Start(client, collection, filter, options);
}

TMongoQuery::TMongoQuery(TMongoClient& client, const std::string& collection, const TBsonDocument& filter,
                         const TBsonDocument& selector, const TOrder& order)
    : handle_(std::make_unique<Handle>()) {
    TBsonDocument options;
    if (!selector.IsEmpty()) options.AppendDocument("projection", selector);
    if (!order.Sort.IsEmpty()) {
        options.AppendDocument("sort", order.Sort);
        options.AppendBool("allowDiskUse", true);
    }
    if (order.BatchSize > 0) options.AppendInt32("batchSize", order.BatchSize);
    Start(client, collection, filter, options);
}

void TMongoQuery::Start(TMongoClient& client, const std::string& collection, const TBsonDocument& filter,
                        const TBsonDocument& options) {
    TMongoNames::CheckCollection(client.Database(), collection);
    handle_->client = client.handle_;
    handle_->collection.reset(mongoc_client_get_collection(
        client.handle_->client.get(), client.Database().c_str(), collection.c_str()));
    handle_->cursor.reset(mongoc_collection_find_with_opts(
        handle_->collection.get(), TBsonAccess::Raw(filter), TBsonAccess::Raw(options), nullptr));
}

TMongoQuery::~TMongoQuery() = default;

bool TMongoQuery::Next(TBsonDocument& document) {
    TBsonView view;
    if (!Next(view)) return false;
    document = TBsonDocument::FromBytes(view.Data, view.Size);
    return true;
}

bool TMongoQuery::Next(TBsonView& document) {
    const bson_t* current = nullptr;
    if (mongoc_cursor_next(handle_->cursor.get(), &current)) {
        document = {bson_get_data(current), current->len};
        return true;
    }
    bson_error_t error{};
    if (mongoc_cursor_error(handle_->cursor.get(), &error)) {
        throw EMongoCommandError(std::string("Command \"find\" failed: ") + error.message,
                                 static_cast<std::int32_t>(error.code));
    }
    return false;
}

}  // namespace stilbrook
