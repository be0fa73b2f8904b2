#include "session/SessionManager.h"

#include <filesystem>
#include <system_error>

#include "session/SessionSaver.h"
#include "session/TaskSession.h"

namespace stilbrook {

bool TSessionManager::AskSaveChanged(TTaskSession& session) { return TSessionSaver(session, prompts_).ConfirmSave(); }

bool TSessionManager::SaveAs(TTaskSession& session) {
    TSessionSaver saver(session, prompts_);
    saver.SaveWithDialog();
    std::error_code error;
    const bool saved = !session.FileName().empty() && std::filesystem::is_regular_file(session.FileName(), error);
    if (saved && saver.MakeBatchFile) prompts_.OpenBatchFileDialog(session.FileName());
    return saved;
}

}  // namespace stilbrook
