/*
 * Takes a command request, runs its statements against a Collection and writes the result into the
 * caller's BSON reply. The four command handlers are instance methods and can reach the shared
 * ServerState, while the helpers below them are static and work only on what they are passed. For
 * updates, an Outcome travels by reference through UpdateOne and Upsert and collects counts and
 * errors, and AppendOutcome puts it into the reply.
 */
#pragma once

#include "CommandDispatcher.h"
#include "DocumentSorter.h"
#include "DocumentUpdater.h"
#include "QueryMatcher.h"

#include <memory>
#include <utility>

#include <string_view>
#include <vector>

namespace stilbrook::mongoserver {

// Collection is used here only by reference, so its full definition is not needed in this header.
class Collection;

/// insert, update, delete and findAndModify, with MongoDB's write-error
/// reporting: a failed statement becomes a writeErrors entry; ordered writes
/// stop at the first.
class WriteCommands {
public:
    WriteCommands(ServerState& state, CommandDispatcher& dispatcher);

private:
    // Each Outcome starts with zero counts and two newly allocated, empty BSON documents, so two
    // commands running at once never share a buffer.
    struct Outcome {
        int64_t n = 0;
        int64_t modified = 0;
        OwnedBson writeErrors{bson_new()};
        uint32_t errorCount = 0;
        OwnedBson upserted{bson_new()};
        uint32_t upsertCount = 0;
    };

    void Insert(const CommandRequest& request, bson_t* reply);
    void Update(const CommandRequest& request, bson_t* reply);
    void Delete(const CommandRequest& request, bson_t* reply);
    void FindAndModify(const CommandRequest& request, bson_t* reply);

    static void InsertOne(Collection& collection, std::string_view bytes);
    // Returns nothing: counts and errors go into outcome, unlike DeleteOne, which has no Outcome
    // and hands back a number.
    static void UpdateOne(Collection& collection, const bson_t* statement, uint32_t index, Outcome& outcome);
    /// What findAndModify is to do.
    struct Modification {
        QueryMatcher matcher;
        DocumentSorter sorter;
        std::unique_ptr<DocumentUpdater> updater;  // null: remove
        bool upsert = false;
    };

    static OwnedBson UpsertDocument(const QueryMatcher& matcher, const DocumentUpdater& updater);
    static uint64_t FirstMatch(const Collection& collection, const QueryMatcher& matcher, const DocumentSorter& sorter);
    /// Applies change to the first match; returns the document before and after.
    static std::pair<StoredDocument, StoredDocument> Modify(Collection& collection, const Modification& change,
                                                            bson_t* lastError);
    static void Upsert(Collection& collection, const QueryMatcher& matcher, const DocumentUpdater& updater,
                       uint32_t index, Outcome& outcome);
    static int64_t DeleteOne(Collection& collection, const bson_t* statement);
    static void AddWriteError(Outcome& outcome, uint32_t index, int code, const std::string& message);
    static void AppendOutcome(const Outcome& outcome, bool withModified, bson_t* reply);

    // Held by reference, so the ServerState must outlive this object.
    ServerState& state_;
};

}  // namespace stilbrook::mongoserver
