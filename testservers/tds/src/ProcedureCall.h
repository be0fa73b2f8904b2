#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "BatchExecutor.h"
#include "RpcRequest.h"
#include "TdsResponse.h"

namespace stilbrook::tds {

/// Runs the RPC procedures drivers use without being asked to:
/// sp_executesql (statements with bound parameters), sp_prepare /
/// sp_prepexec / sp_execute / sp_unprepare (prepared statements, whose
/// handles live as long as the session) and sp_tables (the ODBC table list).
/// Others raise SqlError naming the procedure.
class ProcedureCall {
public:
    void Run(const RpcRequest& request, BatchExecutor& executor, TdsResponse& response);

private:
    struct Prepared {
        std::string statement;
        std::string declarations;
    };

    static void Execute(const std::string& statement, const std::string& declarations, const RpcRequest& request,
                        size_t firstValue, BatchExecutor& executor);
    int32_t Prepare(const RpcRequest& request, TdsResponse& response);
    const Prepared& Lookup(const RpcRequest& request) const;
    static void Tables(const RpcRequest& request, BatchExecutor& executor);

    std::map<int32_t, Prepared> prepared_;
    int32_t nextHandle_ = 1;
};

}  // namespace stilbrook::tds
