#pragma once

#include "CommandRequest.h"
#include "OwnedBson.h"
#include "ServerState.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace stilbrook::mongoserver {

class HandshakeCommands;
class CatalogCommands;
class WriteCommands;
class ReadCommands;
class StatsCommands;

/// Routes a command by name to its handler, enforces authentication, and
/// turns failures into MongoDB error replies.
class CommandDispatcher {
public:
    /// Fills reply with the command's fields; "ok: 1" is appended after it.
    using Handler = std::function<void(const CommandRequest&, ClientSession&, bson_t* reply)>;

    explicit CommandDispatcher(ServerState& state);
    ~CommandDispatcher();
    CommandDispatcher(const CommandDispatcher&) = delete;
    CommandDispatcher& operator=(const CommandDispatcher&) = delete;

    /// allowedUnauthenticated: MongoDB lets these run before a client logs in.
    void Register(const std::string& name, Handler handler, bool allowedUnauthenticated = false);
    OwnedBson Dispatch(const CommandRequest& request, ClientSession& session) const;

private:
    struct Entry {
        Handler handler;
        bool allowedUnauthenticated;
    };

    static OwnedBson ErrorReply(int code, const std::string& codeName, const std::string& message);

    ServerState& state_;
    std::unordered_map<std::string, Entry> handlers_;
    std::unique_ptr<HandshakeCommands> handshake_;
    std::unique_ptr<CatalogCommands> catalog_;
    std::unique_ptr<WriteCommands> writes_;
    std::unique_ptr<ReadCommands> reads_;
    std::unique_ptr<StatsCommands> stats_;
};

}  // namespace stilbrook::mongoserver
