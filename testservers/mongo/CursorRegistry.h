#pragma once

#include "DocumentProjection.h"
#include "OwnedBson.h"

#include <bson/bson.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace stilbrook::mongoserver {

/// Open cursors of all connections. A cursor holds the documents its query
/// selected (shared, so later writes do not disturb it) and hands them out in
/// batches.
class CursorRegistry {
public:
    struct Cursor {
        std::string ns;
        std::vector<StoredDocument> docs;
        size_t next = 0;
        std::shared_ptr<const DocumentProjection> projection;
        std::chrono::steady_clock::time_point lastUsed;
    };

    static constexpr int64_t kDefaultFirstBatch = 101;

    /// Appends {cursor: {firstBatch, id, ns}} to reply; keeps the cursor open
    /// when documents remain and singleBatch is false. batchSize < 0: default.
    void ReplyFirstBatch(Cursor cursor, int64_t batchSize, bool singleBatch, bson_t* reply);
    /// Appends {cursor: {nextBatch, id, ns}}; throws CursorNotFound (43).
    void ReplyGetMore(int64_t id, const std::string& ns, int64_t batchSize, bson_t* reply);
    bool Kill(int64_t id);

private:
    /// Writes up to batchSize documents (and at most about 16 MiB); true when
    /// documents remain.
    static bool AppendBatch(Cursor& cursor, const char* field, int64_t batchSize, bson_t* cursorDoc);
    /// Appends the cursor document; true when the cursor stays open.
    static bool AppendCursor(Cursor& cursor, int64_t id, bool first, int64_t batchSize, bool keepOpen, bson_t* reply);

    /// Forgets cursors a client abandoned, after MongoDB's ten idle minutes.
    void DropIdle();

    std::mutex mutex_;
    std::unordered_map<int64_t, std::shared_ptr<Cursor>> cursors_;
    int64_t nextId_ = 7340033;  // any positive start; ids only need to be unique
};

}  // namespace stilbrook::mongoserver
