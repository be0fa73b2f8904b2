#include "Session.h"

#include <cstdio>

#include "BatchExecutor.h"
#include "BuiltinFunctions.h"
#include "Catalog.h"
#include "Database.h"
#include "LoginRequest.h"
#include "ProcedureCall.h"
#include "RpcRequest.h"
#include "SqlError.h"
#include "TdsResponse.h"
#include "TextEncoding.h"
#include "TokenWriter.h"

namespace stilbrook::tds {

namespace {

constexpr uint32_t kTds74 = 0x74000004;
constexpr uint32_t kTds73B = 0x730B0003;
constexpr uint32_t kMinPacket = 512, kMaxPacket = 32767, kDefaultPacket = 4096;
constexpr uint8_t kEncryptNotSupported = 2;

// ALL_HEADERS (TDS 7.2+) precedes the SQL text: a total length, then headers.
std::string_view SkipAllHeaders(std::string_view payload) {
    if (payload.size() < 4) return payload;
    uint32_t total = static_cast<uint8_t>(payload[0]) | (static_cast<uint8_t>(payload[1]) << 8) |
                     (static_cast<uint8_t>(payload[2]) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(payload[3])) << 24);
    if (total < 4 || total > payload.size()) return payload;
    return payload.substr(total);
}

}  // namespace

Session::Session(Socket socket, const ServerOptions& options, int spid)
    : connection_(std::move(socket), std::chrono::milliseconds(options.latencyMs)), options_(options), spid_(spid) {}

Session::~Session() = default;

void Session::Run() {
    try {
        bool loggedIn = false;
        while (auto message = connection_.Read()) {
            switch (message->type) {
                case kPrelogin:
                    AnswerPrelogin();
                    break;
                case kLogin7:
                    if (!Login(message->payload)) return;
                    loggedIn = true;
                    break;
                case kSqlBatch:
                    if (!loggedIn) return;
                    RunBatch(message->payload);
                    break;
                case kAttention: {
                    TdsResponse response(connection_);
                    response.AcknowledgeAttention();  // nothing is running: acknowledge at once
                    break;
                }
                case kRpc:
                    if (!loggedIn) return;
                    RunProcedure(message->payload);
                    break;
                case kTransactionManager:
                    RejectRequest("Transaction manager requests are not supported by tds-test-server; use BEGIN TRAN.");
                    break;
                default:
                    return;
            }
        }
    } catch (const ConnectionClosed&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tds-test-server: session %d ended: %s\n", spid_, e.what());
    }
}

void Session::AnswerPrelogin() {
    // VERSION, ENCRYPTION, INSTOPT and MARS; no TLS is offered.
    TdsBuffer out;
    const uint8_t count = 4;
    uint16_t offset = count * 5 + 1;
    const uint8_t tokens[count] = {0, 1, 2, 4};
    const uint16_t lengths[count] = {6, 1, 1, 1};
    for (int i = 0; i < count; ++i) {
        out.U8(tokens[i]);
        out.U16BE(offset);
        out.U16BE(lengths[i]);
        offset = static_cast<uint16_t>(offset + lengths[i]);
    }
    out.U8(0xFF);
    const uint8_t version[6] = {15, 0, 0x07, 0xD0, 0, 0};
    out.Bytes(version, 6);
    out.U8(kEncryptNotSupported);
    out.U8(0);  // instance: matched
    out.U8(0);  // no MARS
    connection_.Send(out, true);
}

void Session::RefuseLogin(int number, const std::string& message) {
    TdsResponse response(connection_);
    response.Writer().Message(true, number, 1, 14, message, 1);
    response.Done(kDoneError, kCmdNone, 0);
    response.Finish();
}

bool Session::Login(const std::string& payload) {
    auto request = LoginRequest::Parse(payload);
    if (!request) return false;
    if ((request->tdsVersion >> 24) < 0x73) {
        char version[32];
        std::snprintf(version, sizeof version, "%X.%X", request->tdsVersion >> 28, (request->tdsVersion >> 24) & 0xF);
        RefuseLogin(50000, std::string("tds-test-server speaks TDS 7.3 and 7.4 only; the client asked for TDS ") +
                               version + ". Configure the client for TDS 7.4.");
        return false;
    }
    bool accepted = !options_.user || (request->userName == *options_.user && request->password == options_.password);
    if (!accepted) {
        RefuseLogin(18456, "Login failed for user '" + request->userName + "'.");
        return false;
    }
    tdsVersion_ = (request->tdsVersion >> 24) >= 0x74 ? kTds74 : kTds73B;
    login_ = request->userName;
    db_ = std::make_unique<Database>(options_.dataDir);
    catalog_ = std::make_unique<Catalog>(*db_);
    functions_ = std::make_unique<BuiltinFunctions>(*db_, *catalog_, login_);
    functions_->Register();
    procedures_ = std::make_unique<ProcedureCall>();
    std::string database = request->database.empty() ? "master" : request->database;
    try {
        db_->Use(database, true);
    } catch (const SqlError&) {
        RefuseLogin(4060, "Cannot open database \"" + database + "\" requested by the login. The login failed.");
        return false;
    }
    uint32_t packet = request->packetSize == 0 ? kDefaultPacket : request->packetSize;
    packet = std::max(kMinPacket, std::min(kMaxPacket, packet));

    TdsResponse response(connection_);
    TokenWriter w = response.Writer();
    w.EnvChange(kEnvDatabase, db_->Name(), "master");
    w.Message(false, 5701, 2, 0, "Changed database context to '" + db_->Name() + "'.", 0);
    w.CollationChange();
    w.EnvChange(kEnvLanguage, "us_english", "");
    w.Message(false, 5703, 1, 0, "Changed language setting to us_english.", 0);
    w.LoginAck(tdsVersion_);
    if (request->requestsFeatureExtension) w.FeatureExtAck();
    w.EnvChange(kEnvPacketSize, std::to_string(packet), std::to_string(kDefaultPacket));
    response.Finish();
    connection_.SetPacketSize(packet);
    return true;
}

void Session::RunBatch(const std::string& payload) {
    std::string sql = TextEncoding::Utf16ToUtf8(SkipAllHeaders(payload));
    TdsResponse response(connection_);
    BatchExecutor(*db_, *catalog_, response, spid_).Run(sql);
    response.Finish();
}

void Session::RunProcedure(const std::string& payload) {
    TdsResponse response(connection_, true);
    BatchExecutor executor(*db_, *catalog_, response, spid_);
    try {
        procedures_->Run(RpcRequest::Parse(payload), executor, response);
    } catch (const SqlError& e) {
        response.Writer().Error(e, 1);
        response.Done(kDoneError, kCmdNone, 0);
    }
    response.Finish();
}

void Session::RejectRequest(const std::string& message) {
    TdsResponse response(connection_);
    response.Writer().Message(true, 50000, 1, 16, message, 1);
    response.Done(kDoneError, kCmdNone, 0);
    response.Finish();
}

}  // namespace stilbrook::tds
