#include "ReadCommands.h"

#include "AggregationPipeline.h"
#include "BsonFields.h"
#include "BsonValueOrder.h"
#include "CommandError.h"
#include "DocumentPath.h"
#include "DocumentSorter.h"
#include "QueryMatcher.h"

#include <algorithm>
#include <map>
#include <shared_mutex>

namespace stilbrook::mongoserver {

namespace {

bson_t* OptionalDocument(const bson_t* body, const char* field, bson_t& storage) {
    return BsonFields::Document(body, field, storage) ? &storage : nullptr;
}

int64_t NonNegative(const bson_t* body, const char* field) {
    int64_t value = BsonFields::Integer(body, field).value_or(0);
    if (value < 0)
        throw CommandError(51024, "Location51024", std::string("BSON field '") + field + "' value must be >= 0");
    return value;
}

void ApplySkipLimit(std::vector<StoredDocument>& docs, int64_t skip, int64_t limit) {
    if (skip > 0) docs.erase(docs.begin(), docs.begin() + std::min<int64_t>(skip, static_cast<int64_t>(docs.size())));
    if (limit > 0 && static_cast<int64_t>(docs.size()) > limit) docs.resize(static_cast<size_t>(limit));
}

}  // namespace

ReadCommands::ReadCommands(ServerState& state, CommandDispatcher& dispatcher) : state_(state) {
    auto bind = [this](void (ReadCommands::*method)(const CommandRequest&, bson_t*)) {
        return [this, method](const CommandRequest& r, ClientSession&, bson_t* reply) { (this->*method)(r, reply); };
    };
    dispatcher.Register("find", bind(&ReadCommands::Find));
    dispatcher.Register("getMore", bind(&ReadCommands::GetMore));
    dispatcher.Register("killCursors", bind(&ReadCommands::KillCursors));
    dispatcher.Register("count", bind(&ReadCommands::Count));
    dispatcher.Register("distinct", bind(&ReadCommands::Distinct));
    dispatcher.Register("aggregate", bind(&ReadCommands::Aggregate));
}

std::vector<StoredDocument> ReadCommands::Select(const std::string& db, const std::string& name, const bson_t* filter,
                                                 int64_t maxCount) {
    QueryMatcher matcher(filter);
    std::vector<StoredDocument> docs;
    std::shared_lock lock(state_.storage.Mutex());
    const Collection* collection = state_.storage.Find(db, name);
    if (!collection) return docs;
    for (uint64_t seq : collection->Matching(matcher, maxCount)) docs.push_back(collection->At(seq));
    return docs;
}

void ReadCommands::Find(const CommandRequest& request, bson_t* reply) {
    const bson_t* body = request.Body();
    std::string name = request.CollectionName();
    bson_t filterDoc, sortDoc, projectionDoc;
    const bson_t* filter = OptionalDocument(body, "filter", filterDoc);
    DocumentSorter sorter(OptionalDocument(body, "sort", sortDoc));
    auto projection = std::make_shared<DocumentProjection>(OptionalDocument(body, "projection", projectionDoc));
    int64_t skip = NonNegative(body, "skip");
    int64_t limit = BsonFields::Integer(body, "limit").value_or(0);
    bool singleBatch = BsonFields::Boolean(body, "singleBatch");
    if (limit < 0) {  // the legacy spelling of a single batch
        limit = -limit;
        singleBatch = true;
    }
    int64_t batchSize = BsonFields::Integer(body, "batchSize").value_or(-1);
    if (batchSize < -1) throw CommandError(51024, "Location51024", "BSON field 'batchSize' value must be >= 0");

    // Without a sort, the scan can stop once skip + limit documents matched.
    int64_t needed = (sorter.Empty() && limit > 0) ? skip + limit : -1;
    CursorRegistry::Cursor cursor;
    cursor.ns = request.Database() + "." + name;
    cursor.docs = Select(request.Database(), name, filter, needed);
    sorter.Sort(cursor.docs);
    ApplySkipLimit(cursor.docs, skip, limit);
    cursor.projection = std::move(projection);
    state_.cursors.ReplyFirstBatch(std::move(cursor), batchSize, singleBatch, reply);
}

void ReadCommands::GetMore(const CommandRequest& request, bson_t* reply) {
    bson_iter_t it;
    if (!bson_iter_init_find(&it, request.Body(), "getMore") ||
        (!BSON_ITER_HOLDS_INT64(&it) && !BSON_ITER_HOLDS_INT32(&it))) {
        throw CommandError::TypeMismatch("BSON field 'getMore.getMore' is the wrong type, expected type 'long'");
    }
    int64_t id = bson_iter_as_int64(&it);
    auto collection = BsonFields::String(request.Body(), "collection");
    if (!collection)
        throw CommandError::FailedToParse("BSON field 'getMore.collection' is missing but a required field");
    int64_t batchSize = BsonFields::Integer(request.Body(), "batchSize").value_or(0);
    state_.cursors.ReplyGetMore(id, request.Database() + "." + *collection, batchSize, reply);
}

void ReadCommands::KillCursors(const CommandRequest& request, bson_t* reply) {
    bson_t ids;
    OwnedBson killed, notFound;
    uint32_t nKilled = 0, nNotFound = 0;
    if (BsonFields::Document(request.Body(), "cursors", ids)) {
        bson_iter_t it;
        bson_iter_init(&it, &ids);
        while (bson_iter_next(&it)) {
            int64_t id = bson_iter_as_int64(&it);
            bool wasOpen = state_.cursors.Kill(id);
            std::string key = std::to_string(wasOpen ? nKilled++ : nNotFound++);
            BSON_APPEND_INT64(wasOpen ? killed.get() : notFound.get(), key.c_str(), id);
        }
    }
    OwnedBson empty;
    BSON_APPEND_ARRAY(reply, "cursorsKilled", killed.get());
    BSON_APPEND_ARRAY(reply, "cursorsNotFound", notFound.get());
    BSON_APPEND_ARRAY(reply, "cursorsAlive", empty.get());
    BSON_APPEND_ARRAY(reply, "cursorsUnknown", empty.get());
}

void ReadCommands::Count(const CommandRequest& request, bson_t* reply) {
    const bson_t* body = request.Body();
    bson_t queryDoc;
    const bson_t* query = OptionalDocument(body, "query", queryDoc);
    int64_t skip = NonNegative(body, "skip");
    int64_t limit = std::abs(BsonFields::Integer(body, "limit").value_or(0));
    if (QueryMatcher(query).MatchesAll() && skip == 0 && limit == 0) {
        // As MongoDB answers it: from the collection's size, without a scan.
        std::shared_lock lock(state_.storage.Mutex());
        const Collection* collection = state_.storage.Find(request.Database(), request.CollectionName());
        BSON_APPEND_INT32(reply, "n", collection ? static_cast<int32_t>(collection->Size()) : 0);
        return;
    }
    auto docs = Select(request.Database(), request.CollectionName(), query, limit > 0 ? skip + limit : -1);
    ApplySkipLimit(docs, skip, limit);
    BSON_APPEND_INT32(reply, "n", static_cast<int32_t>(docs.size()));
}

void ReadCommands::Distinct(const CommandRequest& request, bson_t* reply) {
    auto key = BsonFields::String(request.Body(), "key");
    if (!key) throw CommandError::FailedToParse("BSON field 'distinct.key' is missing but a required field");
    bson_t queryDoc;
    auto docs =
        Select(request.Database(), request.CollectionName(), OptionalDocument(request.Body(), "query", queryDoc), -1);
    // Keyed by the comparison key so 1 and 1.0 count once, as in MongoDB.
    std::map<std::string, bson_value_t> values;
    for (const auto& doc : docs) {
        BsonView view(*doc);
        for (const auto& value : DocumentPath::Collect(view.get(), *key)) {
            auto add = [&](const bson_value_t& v) {
                std::string k;
                BsonValueOrder::AppendKey(v, k);
                values.emplace(std::move(k), v);
            };
            bson_t array;
            bson_iter_t it;
            if (value.value_type == BSON_TYPE_ARRAY &&
                bson_init_static(&array, value.value.v_doc.data, value.value.v_doc.data_len) &&
                bson_iter_init(&it, &array)) {
                while (bson_iter_next(&it)) add(*bson_iter_value(&it));
            } else {
                add(value);
            }
        }
    }
    std::vector<bson_value_t> sorted;
    for (const auto& [k, v] : values) sorted.push_back(v);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const bson_value_t& a, const bson_value_t& b) { return BsonValueOrder::Compare(a, b) < 0; });
    bson_t array;
    BSON_APPEND_ARRAY_BEGIN(reply, "values", &array);
    for (uint32_t i = 0; i < sorted.size(); ++i) bson_append_value(&array, std::to_string(i).c_str(), -1, &sorted[i]);
    bson_append_array_end(reply, &array);
}

void ReadCommands::Aggregate(const CommandRequest& request, bson_t* reply) {
    const bson_t* body = request.Body();
    bson_t pipelineDoc, cursorDoc;
    if (!BsonFields::Document(body, "pipeline", pipelineDoc)) {
        throw CommandError::FailedToParse("BSON field 'aggregate.pipeline' is missing but a required field");
    }
    if (!BsonFields::Document(body, "cursor", cursorDoc) && !BsonFields::Boolean(body, "explain")) {
        throw CommandError::FailedToParse(
            "The 'cursor' option is required, except for aggregate with the explain argument");
    }
    if (BsonFields::Boolean(body, "explain")) throw CommandError::BadValue("explain is not supported by this server");
    AggregationPipeline pipeline(&pipelineDoc);
    bson_iter_t it;
    bson_iter_init_find(&it, body, "aggregate");
    CursorRegistry::Cursor cursor;
    if (BSON_ITER_HOLDS_UTF8(&it)) {
        std::string name = request.CollectionName();
        cursor.ns = request.Database() + "." + name;
        cursor.docs = Select(request.Database(), name, nullptr, -1);
    } else {
        cursor.ns = request.Database() + ".$cmd.aggregate";  // {aggregate: 1} over no collection
    }
    cursor.docs = pipeline.Run(std::move(cursor.docs));
    state_.cursors.ReplyFirstBatch(std::move(cursor), BsonFields::Integer(&cursorDoc, "batchSize").value_or(-1), false,
                                   reply);
}

}  // namespace stilbrook::mongoserver
