/*
 * Routes a request to the handler registered under its command name and turns the outcome into a
 * reply. Dispatch checks the name, the database, the login and the transaction number in that
 * order, and the first failure decides the error. A handler appends its own fields to the reply
 * and signals failure by throwing; the "ok" field is added here afterwards.
 */
#include "CommandDispatcher.h"

#include "CatalogCommands.h"
#include "CommandError.h"
#include "HandshakeCommands.h"
#include "ReadCommands.h"
#include "StatsCommands.h"
#include "WriteCommands.h"

#include <iostream>

namespace stilbrook::mongoserver {

// Each command group receives *this while the dispatcher is still being constructed, so a group's
// constructor can rely only on members declared ahead of it.
CommandDispatcher::CommandDispatcher(ServerState& state)
    : state_(state),
      handshake_(std::make_unique<HandshakeCommands>(state, *this)),
      catalog_(std::make_unique<CatalogCommands>(state, *this)),
      writes_(std::make_unique<WriteCommands>(state, *this)),
      reads_(std::make_unique<ReadCommands>(state, *this)),
      stats_(std::make_unique<StatsCommands>(state, *this)) {}

// Defined here because unique_ptr needs the complete group types to delete them, and the includes
// above supply those.
CommandDispatcher::~CommandDispatcher() = default;

void CommandDispatcher::Register(const std::string& name, Handler handler, bool allowedUnauthenticated) {
    // Registering a name again replaces its earlier handler and its login rule.
    handlers_[name] = {std::move(handler), allowedUnauthenticated};
}

OwnedBson CommandDispatcher::ErrorReply(int code, const std::string& codeName, const std::string& message) {
    OwnedBson reply;
    BSON_APPEND_DOUBLE(reply.get(), "ok", 0.0);
    BSON_APPEND_UTF8(reply.get(), "errmsg", message.c_str());
    BSON_APPEND_INT32(reply.get(), "code", code);
    BSON_APPEND_UTF8(reply.get(), "codeName", codeName.c_str());
    return reply;
}

OwnedBson CommandDispatcher::Dispatch(const CommandRequest& request, ClientSession& session) const {
    std::string name = request.Name();
    auto entry = handlers_.find(name);
    if (entry == handlers_.end()) {
        return ErrorReply(59, "CommandNotFound", "no such command: '" + name + "'");
    }
    if (request.Database().empty()) {
        return ErrorReply(40571, "Location40571", "OP_MSG requests require a $db argument");
    }
    if (state_.AuthRequired() && !session.authenticated && !entry->second.allowedUnauthenticated) {
        return ErrorReply(13, "Unauthorized", "command " + name + " requires authentication");
    }
    if (bson_has_field(request.Body(), "txnNumber")) {
        // What a standalone MongoDB says: transactions and retryable writes need a replica set.
        return ErrorReply(20, "IllegalOperation",
                          "Transaction numbers are only allowed on a replica set member or mongos");
    }
    OwnedBson reply;
    try {
        entry->second.handler(request, session, reply.get());
    } catch (const CommandError& e) {
        // The error goes into a fresh reply, so fields the handler had already appended are
        // dropped.
        return ErrorReply(e.Code(), e.CodeName(), e.what());
    } catch (const std::exception& e) {
        std::cerr << "mongo-test-server: " << name << " failed: " << e.what() << '\n';
        return ErrorReply(1, "InternalError", e.what());
    }
    BSON_APPEND_DOUBLE(reply.get(), "ok", 1.0);
    return reply;
}

}  // namespace stilbrook::mongoserver
