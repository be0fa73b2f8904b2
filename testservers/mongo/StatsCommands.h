#pragma once

#include "CommandDispatcher.h"

#include <chrono>

namespace stilbrook::mongoserver {

/// Size and status reports: serverStatus, dbStats, collStats. Sizes are the
/// BSON bytes held; there is no separate storage layer to report.
class StatsCommands {
public:
    StatsCommands(ServerState& state, CommandDispatcher& dispatcher);

private:
    void ServerStatus(bson_t* reply) const;
    void DbStats(const CommandRequest& request, bson_t* reply) const;
    void CollStats(const CommandRequest& request, bson_t* reply) const;

    ServerState& state_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

}  // namespace stilbrook::mongoserver
