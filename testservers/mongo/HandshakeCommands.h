/*
 * Declares one object whose private handlers each write a command's answer into the caller's
 * reply; those that take a mutable ClientSession can also update that client's connection state.
 */
#pragma once

#include "CommandDispatcher.h"

namespace stilbrook::mongoserver {

/// Connection-level commands: hello/isMaster, ping, buildInfo, the SASL
/// (SCRAM) exchange, logout, endSessions.
class HandshakeCommands {
public:
    HandshakeCommands(ServerState& state, CommandDispatcher& dispatcher);

private:
    void Hello(const CommandRequest& request, ClientSession& session, bson_t* reply, bool legacy) const;
    void BuildInfo(bson_t* reply) const;
    void ConnectionStatus(const ClientSession& session, bson_t* reply) const;
    void SaslStart(const bson_t* body, ClientSession& session, bson_t* reply) const;
    void SaslContinue(const bson_t* body, ClientSession& session, bson_t* reply) const;
    void AppendSupportedMechanisms(const bson_t* body, bson_t* reply) const;
    void AppendSpeculativeAuth(const bson_t* body, ClientSession& session, bson_t* reply) const;

    // Held by reference, so the ServerState must outlive this object. The const on the handlers
    // does not stop them from changing it.
    ServerState& state_;
};

}  // namespace stilbrook::mongoserver
