#include "sqlserver/UniSqlExecutor.h"

#include "log/Log.h"
#include "log/Logger.h"

namespace stilbrook {

bool TUniSqlExecutor::Execute(const std::string& sql) {
    TLog::GetLogger().Debug(sql);
    TUniScript script(connection_);
    script.SQL = sql;
    script.OnResult = OnResult;
    script.Execute();
    return true;
}

}  // namespace stilbrook
