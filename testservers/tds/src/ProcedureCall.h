#pragma once

#include "BatchExecutor.h"
#include "RpcRequest.h"

namespace stilbrook::tds {

/// Runs the RPC procedures FreeTDS and other drivers use without being asked
/// to: sp_executesql (statements with bound parameters) and sp_tables (the
/// ODBC table list). Others raise SqlError naming the procedure.
class ProcedureCall {
public:
    static void Run(const RpcRequest& request, BatchExecutor& executor);

private:
    static void ExecuteSql(const RpcRequest& request, BatchExecutor& executor);
    static void Tables(const RpcRequest& request, BatchExecutor& executor);
};

}  // namespace stilbrook::tds
