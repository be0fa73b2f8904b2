/*
 * Answers the commands a driver sends around connecting: server description, build data, ping,
 * SCRAM login, logout and connection status. The constructor registers a handler for each command
 * name, and the handlers write their fields straight into the reply. Login state lives in the
 * client session: SaslStart stores a conversation there, SaslContinue finishes it and sets the
 * authenticated flag, and logout clears both. The handshake reply can carry the first login step
 * too, by running the same SaslStart.
 */
#include "HandshakeCommands.h"

#include "BsonFields.h"
#include "CommandError.h"
#include "WireMessage.h"

#include <chrono>

namespace stilbrook::mongoserver {

namespace {

constexpr int kMaxWireVersion = 17;  // MongoDB 6.0
// A session holds one conversation at a time, so a fixed id is enough to tell a valid continuation
// from a stray one.
constexpr int kConversationId = 1;

}  // namespace

// Most handlers capture this, so the object has to stay alive and in place for as long as the
// dispatcher may call them.
HandshakeCommands::HandshakeCommands(ServerState& state, CommandDispatcher& dispatcher) : state_(state) {
    using Request = const CommandRequest&;
    constexpr bool kOpen = true;  // all of these run before a login
    // Builds one handler per reply style; hello and the two isMaster spellings differ just in the
    // name of one reply field.
    auto hello = [this](bool legacy) {
        return [this, legacy](Request r, ClientSession& s, bson_t* reply) { Hello(r, s, reply, legacy); };
    };
    auto buildInfo = [this](Request, ClientSession&, bson_t* reply) { BuildInfo(reply); };
    dispatcher.Register("hello", hello(false), kOpen);
    dispatcher.Register("isMaster", hello(true), kOpen);
    dispatcher.Register("ismaster", hello(true), kOpen);
    dispatcher.Register("buildInfo", buildInfo, kOpen);
    dispatcher.Register("buildinfo", buildInfo, kOpen);
    dispatcher.Register("ping", [](Request, ClientSession&, bson_t*) {}, kOpen);
    auto saslStart = [this](Request r, ClientSession& s, bson_t* reply) { SaslStart(r.Body(), s, reply); };
    auto saslContinue = [this](Request r, ClientSession& s, bson_t* reply) { SaslContinue(r.Body(), s, reply); };
    dispatcher.Register("saslStart", saslStart, kOpen);
    dispatcher.Register("saslContinue", saslContinue, kOpen);
    auto logout = [](Request, ClientSession& s, bson_t*) {
        s.authenticated = false;
        // Drops a half-finished login as well, so a later saslContinue fails until saslStart is
        // sent again.
        s.conversation.reset();
    };
    dispatcher.Register("logout", logout, kOpen);
    // Sessions are not tracked; drivers end theirs on close, logged in or not.
    dispatcher.Register("endSessions", [](Request, ClientSession&, bson_t*) {}, kOpen);
    dispatcher.Register("connectionStatus",
                        [this](Request, ClientSession& s, bson_t* reply) { ConnectionStatus(s, reply); }, kOpen);
}

void HandshakeCommands::ConnectionStatus(const ClientSession& session, bson_t* reply) const {
    bson_t info, users, roles;
    BSON_APPEND_DOCUMENT_BEGIN(reply, "authInfo", &info);
    BSON_APPEND_ARRAY_BEGIN(&info, "authenticatedUsers", &users);
    // Before login the array is still written, but empty. Nested documents must be closed
    // innermost first, since libbson fixes the parent's length when a child ends.
    if (session.authenticated) {
        bson_t user;
        BSON_APPEND_DOCUMENT_BEGIN(&users, "0", &user);
        BSON_APPEND_UTF8(&user, "user", state_.user.c_str());
        BSON_APPEND_UTF8(&user, "db", "admin");
        bson_append_document_end(&users, &user);
    }
    bson_append_array_end(&info, &users);
    BSON_APPEND_ARRAY_BEGIN(&info, "authenticatedUserRoles", &roles);
    bson_append_array_end(&info, &roles);
    bson_append_document_end(reply, &info);
}

void HandshakeCommands::Hello(const CommandRequest& request, ClientSession& session, bson_t* reply, bool legacy) const {
    const bson_t* body = request.Body();
    // Echoed when the client asked, which tells it that it may use hello instead of the legacy
    // name from then on.
    if (BsonFields::Boolean(body, "helloOk")) BSON_APPEND_BOOL(reply, "helloOk", true);
    BSON_APPEND_BOOL(reply, legacy ? "ismaster" : "isWritablePrimary", true);
    // The limits come from the constants of the message layer, so what is announced here follows
    // any change made there.
    BSON_APPEND_INT32(reply, "maxBsonObjectSize", WireMessage::kMaxDocumentSize);
    BSON_APPEND_INT32(reply, "maxMessageSizeBytes", WireMessage::kMaxMessageSize);
    BSON_APPEND_INT32(reply, "maxWriteBatchSize", 100000);
    auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    BSON_APPEND_DATE_TIME(reply, "localTime", now.count());
    BSON_APPEND_INT32(reply, "logicalSessionTimeoutMinutes", 30);
    BSON_APPEND_INT64(reply, "connectionId", session.connectionId);
    BSON_APPEND_INT32(reply, "minWireVersion", 0);
    BSON_APPEND_INT32(reply, "maxWireVersion", kMaxWireVersion);
    BSON_APPEND_BOOL(reply, "readOnly", false);
    AppendSupportedMechanisms(body, reply);
    AppendSpeculativeAuth(body, session, reply);
}

void HandshakeCommands::AppendSupportedMechanisms(const bson_t* body, bson_t* reply) const {
    auto asked = BsonFields::String(body, "saslSupportedMechs");
    // Nothing is added when no login is required, or when the client did not ask.
    if (!asked || !state_.AuthRequired()) return;
    // "db.user"; the one user is accepted whatever database it is given in.
    auto dot = asked->find('.');
    // Splits at the first dot, so a user name may itself contain dots: "admin.app.one" is compared
    // as "app.one". An unknown user gets no list and no error.
    if (dot == std::string::npos || asked->substr(dot + 1) != state_.user) return;
    bson_t mechs;
    BSON_APPEND_ARRAY_BEGIN(reply, "saslSupportedMechs", &mechs);
    BSON_APPEND_UTF8(&mechs, "0", "SCRAM-SHA-1");
    BSON_APPEND_UTF8(&mechs, "1", "SCRAM-SHA-256");
    bson_append_array_end(reply, &mechs);
}

void HandshakeCommands::AppendSpeculativeAuth(const bson_t* body, ClientSession& session, bson_t* reply) const {
    // Drivers may open the SCRAM exchange inside the handshake; a failure is
    // not reported here, the driver then starts over with saslStart.
    bson_t speculative;
    if (!BsonFields::Document(body, "speculativeAuthenticate", speculative)) return;
    // Other speculative mechanisms are passed over silently, and the client then logs in by the
    // normal commands.
    if (!bson_has_field(&speculative, "saslStart")) return;
    // Collected apart from the reply, which therefore gets no partial answer when SaslStart
    // throws.
    OwnedBson answer;
    try {
        // The conversation is stored in the session as usual, so the client can go on directly
        // with saslContinue.
        SaslStart(&speculative, session, answer.get());
    } catch (const CommandError&) {
        session.conversation.reset();
        return;
    }
    BSON_APPEND_DOCUMENT(reply, "speculativeAuthenticate", answer.get());
}

void HandshakeCommands::BuildInfo(bson_t* reply) const {
    // The text version and the array below describe the same release and have to be changed
    // together, along with kMaxWireVersion.
    BSON_APPEND_UTF8(reply, "version", "6.0.0");
    BSON_APPEND_UTF8(reply, "gitVersion", "0000000000000000000000000000000000000000");
    bson_t version;
    BSON_APPEND_ARRAY_BEGIN(reply, "versionArray", &version);
    BSON_APPEND_INT32(&version, "0", 6);
    BSON_APPEND_INT32(&version, "1", 0);
    BSON_APPEND_INT32(&version, "2", 0);
    BSON_APPEND_INT32(&version, "3", 0);
    bson_append_array_end(reply, &version);
    BSON_APPEND_INT32(reply, "bits", 64);
    BSON_APPEND_BOOL(reply, "debug", false);
    BSON_APPEND_INT32(reply, "maxBsonObjectSize", WireMessage::kMaxDocumentSize);
    bson_t engines;
    BSON_APPEND_ARRAY_BEGIN(reply, "storageEngines", &engines);
    BSON_APPEND_UTF8(&engines, "0", "inMemory");
    bson_append_array_end(reply, &engines);
}

void HandshakeCommands::SaslStart(const bson_t* body, ClientSession& session, bson_t* reply) const {
    auto mechanismName = BsonFields::String(body, "mechanism").value_or("");
    ScramMechanism mechanism;
    // An unknown mechanism is refused before the session is touched, so a conversation already
    // under way survives it.
    if (!ScramConversation::ParseMechanism(mechanismName, mechanism)) {
        throw CommandError(334, "MechanismUnavailable",
                           "Received authentication for mechanism " + mechanismName + " which is not enabled");
    }
    // From here a new start replaces the old conversation, even if this attempt fails.
    session.conversation.reset();
    const ScramCredentials* credentials = state_.Credentials(mechanism);
    auto payload = BsonFields::Payload(body, "payload");
    // Missing credentials and a missing payload give the same error, without telling the client
    // which it was.
    if (!credentials || !payload) throw CommandError(18, "AuthenticationFailed", "Authentication failed.");
    // Kept local until Start has accepted the payload; if it throws, the session is left without a
    // conversation.
    auto conversation = std::make_unique<ScramConversation>(*credentials);
    std::string serverFirst = conversation->Start(*payload);
    session.conversation = std::move(conversation);
    bson_t options;
    // Remembered for SaslContinue, which needs it to decide whether the client expects one more
    // round. The local options document is read only if the field was found.
    session.skipEmptyExchange =
        BsonFields::Document(body, "options", options) && BsonFields::Boolean(&options, "skipEmptyExchange");
    BSON_APPEND_INT32(reply, "conversationId", kConversationId);
    BSON_APPEND_BOOL(reply, "done", false);
    BsonFields::AppendBinary(reply, "payload", serverFirst);
}

void HandshakeCommands::SaslContinue(const bson_t* body, ClientSession& session, bson_t* reply) const {
    // A missing id becomes 0, which differs from kConversationId and is refused like a wrong one.
    if (!session.conversation || BsonFields::Integer(body, "conversationId").value_or(0) != kConversationId) {
        throw CommandError(17, "ProtocolError", "No SASL session state found");
    }
    std::string serverMessage;
    bool done = true;
    // The first call verifies the client's proof. If the client didn't ask to skip the empty
    // exchange, it is answered with done false and the conversation is kept; the second call then
    // finds it succeeded, skips this block and replies with an empty payload and done true.
    if (!session.conversation->Succeeded()) {
        auto payload = BsonFields::Payload(body, "payload");
        try {
            serverMessage = session.conversation->Finish(payload.value_or(""));
        } catch (const CommandError&) {
            // A failed proof ends the conversation, so another try has to begin with saslStart.
            // The error still goes on to the caller.
            session.conversation.reset();
            throw;
        }
        // Reached only when Finish returned without throwing, so the session counts as logged in
        // even before the optional empty round.
        session.authenticated = true;
        done = session.skipEmptyExchange;
    }
    // Comes after the last use of the conversation; a further saslContinue is then answered with
    // the protocol error above.
    if (done) session.conversation.reset();
    BSON_APPEND_INT32(reply, "conversationId", kConversationId);
    BSON_APPEND_BOOL(reply, "done", done);
    BsonFields::AppendBinary(reply, "payload", serverMessage);
}

}  // namespace stilbrook::mongoserver
