#pragma once

#include "CursorRegistry.h"
#include "ScramConversation.h"
#include "Storage.h"

#include <optional>
#include <string>
#include <vector>

namespace stilbrook::mongoserver {

/// What all connections share: the data, the open cursors and, with --auth,
/// the one user's SCRAM credentials.
struct ServerState {
    Storage storage;
    CursorRegistry cursors;
    std::string user;                           // empty: no authentication required
    std::vector<ScramCredentials> credentials;  // one per mechanism

    bool AuthRequired() const { return !user.empty(); }
    const ScramCredentials* Credentials(ScramMechanism mechanism) const {
        for (const auto& c : credentials) {
            if (c.mechanism == mechanism) return &c;
        }
        return nullptr;
    }
};

/// Per-connection state: its id and how far authentication got.
struct ClientSession {
    int64_t connectionId = 0;
    bool authenticated = false;
    std::unique_ptr<ScramConversation> conversation;
    bool skipEmptyExchange = false;
};

}  // namespace stilbrook::mongoserver
