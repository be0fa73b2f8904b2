#pragma once

#include "session/SessionPrompts.h"

namespace stilbrook {

class TTaskSession;

/// One question or one save of a session, made for it and dropped after.
class TSessionSaver {
public:
    TSessionSaver(TTaskSession& session, TSessionPrompts& prompts) : session_(session), prompts_(prompts) {}

    /// True when the session should be saved now: it is not blank, it has
    /// changed, and the user answers Yes to "Save changed session now?".
    bool ConfirmSave();
    /// Shows the save dialog and saves the session into the file it names;
    /// `MakeBatchFile` then tells whether the user asked for a batch file.
    void SaveWithDialog();

    bool MakeBatchFile = false;

private:
    TTaskSession& session_;
    TSessionPrompts& prompts_;
};

}  // namespace stilbrook
