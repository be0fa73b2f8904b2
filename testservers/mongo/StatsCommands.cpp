/*
 * Answers three read-only reports by registering handlers that fill the caller's reply document.
 * The two storage reports take the shared lock, then walk whole collections to add up documents
 * and bytes; no running totals are kept here, so their cost grows with the data. The server report
 * reads no storage and takes no lock.
 */
#include "StatsCommands.h"

#include "CommandError.h"

#include <shared_mutex>

#include <unistd.h>

namespace stilbrook::mongoserver {

namespace {

struct Totals {
    int64_t documents = 0;
    int64_t bytes = 0;
    int64_t indexes = 0;
};

// Callers must hold the storage lock, since the scan reads live documents. The callback returns
// true so that the scan goes on to the next document.
Totals Measure(const Collection& collection) {
    Totals t;
    t.indexes = static_cast<int64_t>(collection.Indexes().size());
    collection.Scan([&](uint64_t, const StoredDocument& doc) {
        ++t.documents;
        t.bytes += static_cast<int64_t>(doc->size());
        return true;
    });
    return t;
}

}  // namespace

StatsCommands::StatsCommands(ServerState& state, CommandDispatcher& dispatcher) : state_(state) {
    // The handlers capture this, so the object must outlive the dispatcher's use of them.
    dispatcher.Register("serverStatus",
                        [this](const CommandRequest&, ClientSession&, bson_t* reply) { ServerStatus(reply); });
    dispatcher.Register("dbStats",
                        [this](const CommandRequest& r, ClientSession&, bson_t* reply) { DbStats(r, reply); });
    dispatcher.Register("collStats",
                        [this](const CommandRequest& r, ClientSession&, bson_t* reply) { CollStats(r, reply); });
}

void StatsCommands::ServerStatus(bson_t* reply) const {
    // The steady clock keeps uptime immune to wall-clock changes; localTime below needs the system
    // clock instead.
    auto uptime = std::chrono::steady_clock::now() - started_;
    BSON_APPEND_UTF8(reply, "host", "127.0.0.1");
    BSON_APPEND_UTF8(reply, "version", "6.0.0");
    BSON_APPEND_UTF8(reply, "process", "mongod");
    BSON_APPEND_INT64(reply, "pid", static_cast<int64_t>(::getpid()));
    // The casts truncate: after 1999 ms, uptime is 1 while uptimeMillis is 1999.
    BSON_APPEND_INT64(reply, "uptime", std::chrono::duration_cast<std::chrono::seconds>(uptime).count());
    BSON_APPEND_INT64(reply, "uptimeMillis", std::chrono::duration_cast<std::chrono::milliseconds>(uptime).count());
    auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    BSON_APPEND_DATE_TIME(reply, "localTime", now.count());
}

void StatsCommands::DbStats(const CommandRequest& request, bson_t* reply) const {
    std::shared_lock lock(state_.storage.Mutex());
    Totals sum;
    int64_t collections = 0;
    // An unknown database is no error: the loop is skipped and the reply carries zeros, whereas
    // CollStats throws for an unknown collection.
    if (const auto* db = state_.storage.FindDatabase(request.Database())) {
        for (const auto& [name, collection] : *db) {
            Totals t = Measure(*collection);
            sum.documents += t.documents;
            sum.bytes += t.bytes;
            sum.indexes += t.indexes;
            ++collections;
        }
    }
    BSON_APPEND_UTF8(reply, "db", request.Database().c_str());
    BSON_APPEND_INT64(reply, "collections", collections);
    BSON_APPEND_INT64(reply, "views", 0);
    BSON_APPEND_INT64(reply, "objects", sum.documents);
    // Avoids dividing by zero on an empty database. 100 bytes in 3 documents give about 33.33
    // here, but 33 in CollStats, which divides integers.
    BSON_APPEND_DOUBLE(reply, "avgObjSize", sum.documents ? static_cast<double>(sum.bytes) / sum.documents : 0.0);
    BSON_APPEND_DOUBLE(reply, "dataSize", static_cast<double>(sum.bytes));
    BSON_APPEND_DOUBLE(reply, "storageSize", static_cast<double>(sum.bytes));
    BSON_APPEND_INT64(reply, "indexes", sum.indexes);
}

void StatsCommands::CollStats(const CommandRequest& request, bson_t* reply) const {
    std::string name = request.CollectionName();
    // Held to the end, because collection points into the storage and another thread could drop
    // it.
    std::shared_lock lock(state_.storage.Mutex());
    const Collection* collection = state_.storage.Find(request.Database(), name);
    if (!collection) {
        throw CommandError::NamespaceNotFound("Collection [" + request.Database() + "." + name + "] not found.");
    }
    Totals t = Measure(*collection);
    BSON_APPEND_UTF8(reply, "ns", collection->Namespace().c_str());
    BSON_APPEND_INT64(reply, "count", t.documents);
    BSON_APPEND_INT64(reply, "size", t.bytes);
    if (t.documents > 0) BSON_APPEND_INT64(reply, "avgObjSize", t.bytes / t.documents);
    BSON_APPEND_INT64(reply, "storageSize", t.bytes);
    BSON_APPEND_INT64(reply, "nindexes", t.indexes);
}

}  // namespace stilbrook::mongoserver
