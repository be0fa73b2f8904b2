#pragma once

#include <memory>
#include <string>

#include "sqlserver/SqlExecutor.h"
#include "sqlserver/UniScript.h"

namespace stilbrook {

class TUniConnection;

/// Runs a text of batches (split at "GO" lines) on the SQL Server
/// connection; results and affected-row counts go to `OnResult`.
class TUniSqlExecutor : public TSqlExecutor {
public:
    explicit TUniSqlExecutor(TUniConnection& connection) : connection_(connection) {}

    TUniScript::TResultHandler OnResult;

    /// Logs the text (debug, "Global") and runs it; the first failing batch
    /// raises its error with the server's message.
    bool Execute(const std::string& sql) override;

private:
    TUniConnection& connection_;
};

}  // namespace stilbrook
