#include "session/SessionSaver.h"

#include "platform/TextUtil.h"
#include "session/TaskSession.h"

namespace stilbrook {

bool TSessionSaver::ConfirmSave() {
    // In this order: IsChanged reloads the file, which a blank session has not.
    return !session_.IsBlank() && TTaskSession::IsChanged(session_) &&
           prompts_.ConfirmYesNo("Save changed session now?\r\n" + TTaskSession::GetCaption(session_));
}

void TSessionSaver::SaveWithDialog() {
    const std::string description =
        "Save Session (" + ReplaceAll(TTaskSession::GetCaption(session_), "\r\n", "  ") + ")";
    TSessionPrompts::TSaveAnswer answer =
        prompts_.AskSaveFile(description, session_.FileName(), session_.FileFilter(), session_.FileExtension());
    if (answer.Accepted) session_.SaveToFile(answer.FileName);
    MakeBatchFile = answer.MakeBatchFile;
}

}  // namespace stilbrook
