#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "ServerOptions.h"
#include "Socket.h"
#include "TdsConnection.h"

namespace stilbrook::tds {

class Database;
class Catalog;
class BuiltinFunctions;
class ProcedureCall;

/// One client connection from PRELOGIN to close: login, then batches until
/// the client leaves. Runs on its own thread.
class Session {
public:
    Session(Socket socket, const ServerOptions& options, int spid);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Run();

private:
    void AnswerPrelogin();
    bool Login(const std::string& payload);
    void RefuseLogin(int number, const std::string& message);
    void RunBatch(const std::string& payload);
    void RunProcedure(const std::string& payload);
    void RejectRequest(const std::string& message);

    TdsConnection connection_;
    const ServerOptions& options_;
    int spid_;
    uint32_t tdsVersion_ = 0x74000004;
    std::string login_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<Catalog> catalog_;
    std::unique_ptr<BuiltinFunctions> functions_;
    std::unique_ptr<ProcedureCall> procedures_;
};

}  // namespace stilbrook::tds
