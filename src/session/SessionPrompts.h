#pragma once

#include <string>

namespace stilbrook {

/// What saving a session asks of the user: a Yes/No question, the save
/// dialog and the batch-file dialog. The desktop application answers with
/// its dialogs, tests with fakes, so the rules of saving stay in the core.
class TSessionPrompts {
public:
    /// What the save dialog ended with.
    struct TSaveAnswer {
        bool Accepted = false;
        std::string FileName;
        bool MakeBatchFile = false;
    };

    virtual ~TSessionPrompts() = default;

    /// A question with the buttons Yes and No; true for Yes.
    virtual bool ConfirmYesNo(const std::string& text) = 0;
    /// The save dialog, showing `description` and preset with the file name,
    /// the file filter and the default extension. It accepts only a name
    /// TSessionFileChoice accepts, and answers the completed name.
    virtual TSaveAnswer AskSaveFile(const std::string& description, const std::string& fileName,
                                    const std::string& filter, const std::string& extension) = 0;
    /// The batch-file dialog, preset with a saved session file.
    virtual void OpenBatchFileDialog(const std::string& sessionFile) = 0;
};

}  // namespace stilbrook
