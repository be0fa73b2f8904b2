#include "CursorRegistry.h"

#include "CommandError.h"

namespace stilbrook::mongoserver {

namespace {

// A batch may not push the reply past the largest document MongoDB replies with.
constexpr size_t kMaxBatchBytes = 16 * 1024 * 1024 - 64 * 1024;

void AppendDocument(bson_t* array, uint32_t index, const std::string& bytes, const DocumentProjection* projection) {
    char buffer[16];
    const char* key;
    size_t keyLength = bson_uint32_to_string(index, &key, buffer, sizeof buffer);
    BsonView view(bytes);
    if (!projection || projection->Empty()) {
        bson_append_document(array, key, static_cast<int>(keyLength), view.get());
        return;
    }
    bson_t projected;
    bson_append_document_begin(array, key, static_cast<int>(keyLength), &projected);
    projection->Apply(view.get(), &projected);
    bson_append_document_end(array, &projected);
}

}  // namespace

bool CursorRegistry::AppendBatch(Cursor& cursor, const char* field, int64_t batchSize, bson_t* cursorDoc) {
    bson_t array;
    bson_append_array_begin(cursorDoc, field, -1, &array);
    size_t bytes = 0;
    uint32_t count = 0;
    while (cursor.next < cursor.docs.size() && (batchSize < 0 || count < batchSize)) {
        const std::string& doc = *cursor.docs[cursor.next];
        if (count > 0 && bytes + doc.size() > kMaxBatchBytes) break;
        AppendDocument(&array, count, doc, cursor.projection.get());
        bytes += doc.size();
        ++count;
        ++cursor.next;
    }
    bson_append_array_end(cursorDoc, &array);
    return cursor.next < cursor.docs.size();
}

bool CursorRegistry::AppendCursor(Cursor& cursor, int64_t id, bool first, int64_t batchSize, bool keepOpen,
                                  bson_t* reply) {
    bson_t cursorDoc;
    bson_append_document_begin(reply, "cursor", 6, &cursorDoc);
    bool remaining = AppendBatch(cursor, first ? "firstBatch" : "nextBatch", batchSize, &cursorDoc);
    BSON_APPEND_INT64(&cursorDoc, "id", remaining && keepOpen ? id : 0);
    BSON_APPEND_UTF8(&cursorDoc, "ns", cursor.ns.c_str());
    bson_append_document_end(reply, &cursorDoc);
    return remaining && keepOpen;
}

void CursorRegistry::ReplyFirstBatch(Cursor cursor, int64_t batchSize, bool singleBatch, bson_t* reply) {
    int64_t id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
    }
    auto shared = std::make_shared<Cursor>(std::move(cursor));
    if (AppendCursor(*shared, id, true, batchSize < 0 ? kDefaultFirstBatch : batchSize, !singleBatch, reply)) {
        shared->lastUsed = std::chrono::steady_clock::now();
        std::lock_guard lock(mutex_);
        DropIdle();
        cursors_.emplace(id, std::move(shared));
    }
}

void CursorRegistry::ReplyGetMore(int64_t id, const std::string& ns, int64_t batchSize, bson_t* reply) {
    std::shared_ptr<Cursor> cursor;
    {
        // Taken out while in use, so two getMores on one id cannot interleave.
        std::lock_guard lock(mutex_);
        auto it = cursors_.find(id);
        if (it == cursors_.end() || it->second->ns != ns) {
            throw CommandError(43, "CursorNotFound", "cursor id " + std::to_string(id) + " not found");
        }
        cursor = std::move(it->second);
        cursors_.erase(it);
    }
    if (AppendCursor(*cursor, id, false, batchSize <= 0 ? -1 : batchSize, true, reply)) {
        cursor->lastUsed = std::chrono::steady_clock::now();
        std::lock_guard lock(mutex_);
        cursors_.emplace(id, std::move(cursor));
    }
}

void CursorRegistry::DropIdle() {
    auto limit = std::chrono::steady_clock::now() - std::chrono::minutes(10);
    std::erase_if(cursors_, [&](const auto& entry) { return entry.second->lastUsed < limit; });
}

bool CursorRegistry::Kill(int64_t id) {
    std::lock_guard lock(mutex_);
    return cursors_.erase(id) > 0;
}

}  // namespace stilbrook::mongoserver
