#pragma once

namespace stilbrook {

class TSessionPrompts;
class TTaskSession;

/// Asks whether to save a changed session and saves it through the save
/// dialog; one for the application.
class TSessionManager {
public:
    explicit TSessionManager(TSessionPrompts& prompts) : prompts_(prompts) {}

    /// True when the session should be saved now, after asking the user.
    bool AskSaveChanged(TTaskSession& session);
    /// Shows the save dialog and saves; true when the session's file exists
    /// afterwards. When the user asked for a batch file as well, the
    /// batch-file dialog opens with the session file.
    bool SaveAs(TTaskSession& session);

private:
    TSessionPrompts& prompts_;
};

}  // namespace stilbrook
