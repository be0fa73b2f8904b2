#include "wizard/ConvertSessionSaveLoadAgent.h"

#include <exception>

#include "log/Log.h"
#include "log/Logger.h"
#include "session/SessionManager.h"
#include "session/TaskSession.h"
#include "wizard/ConvertSessionFormMapper.h"

namespace stilbrook {

bool TConvertSessionSaveLoadAgent::QueryClose() {
    try {
        mapper_.SaveAll();
        if (!manager_.AskSaveChanged(session_)) return true;
        if (!mapper_.ValidateAll()) return false;
        manager_.SaveAs(session_);
        return true;
    } catch (const std::exception& error) {
        // Closing must stay possible whatever the session holds.
        TLog::GetLogger().Error(std::string("TConvertSessionSaveLoadAgent.QueryClose: ") + error.what());
        return true;
    }
}

bool TConvertSessionSaveLoadAgent::SaveSession() {
    if (!mapper_.ValidateAll()) return false;
    mapper_.SaveAll();
    return manager_.SaveAs(session_);
}

void TConvertSessionSaveLoadAgent::LoadFile(const std::string& fileName) {
    session_.LoadFromFile(fileName);
    mapper_.LoadAll();
}

}  // namespace stilbrook
