#pragma once

#include "CommandDispatcher.h"

#include <vector>

namespace stilbrook::mongoserver {

class QueryMatcher;

/// find, getMore, killCursors, count, distinct and aggregate.
class ReadCommands {
public:
    ReadCommands(ServerState& state, CommandDispatcher& dispatcher);

private:
    void Find(const CommandRequest& request, bson_t* reply);
    void GetMore(const CommandRequest& request, bson_t* reply);
    void KillCursors(const CommandRequest& request, bson_t* reply);
    void Count(const CommandRequest& request, bson_t* reply);
    void Distinct(const CommandRequest& request, bson_t* reply);
    void Aggregate(const CommandRequest& request, bson_t* reply);

    /// Matching documents in insertion order; stops after maxCount (when >= 0).
    std::vector<StoredDocument> Select(const std::string& db, const std::string& name, const bson_t* filter,
                                       int64_t maxCount);

    ServerState& state_;
};

}  // namespace stilbrook::mongoserver
