#include "tools/ReconnectingRun.h"

#include <exception>

#include "log/Log.h"
#include "log/Logger.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniError.h"

namespace stilbrook {

bool TReconnectingRun::IsLinkFailure(const std::exception& error, const TUniConnection& connection) {
    const auto* odbc = dynamic_cast<const EUniError*>(&error);
    return odbc != nullptr && (odbc->SqlState().rfind("08", 0) == 0 || connection.LinkLost());
}

std::string TReconnectingRun::Lost() const {
    return "The connection to SQL Server at " + connection_.Server + ":" + std::to_string(connection_.Port) +
           " was lost";
}

void TReconnectingRun::Run(const std::function<void()>& work, bool repeatable) {
    notice_.clear();
    try {
        work();
        return;
    } catch (const std::exception& error) {
        if (!IsLinkFailure(error, connection_)) throw;
        TLog::GetLogger().Warn(Lost() + ": " + Trim(error.what()));
    }
    try {
        connection_.Connect();
    } catch (const std::exception& error) {
        throw EStilbrook(Lost() + " and cannot be opened again: " + Trim(error.what()));
    }
    notice_ = Lost() + "; it was opened again.";
    TLog::GetLogger().Info(notice_);
    if (!repeatable) {
        throw EStilbrook(Lost() + " while the script ran; it was opened again. "
                         "The script was not run again: run it again if it should run.");
    }
    work();
}

}  // namespace stilbrook
