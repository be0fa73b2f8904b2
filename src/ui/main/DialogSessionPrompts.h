#pragma once

#include "session/SessionPrompts.h"

class QWidget;

namespace stilbrook {

class TLogonOption;

/// The session questions answered with the desktop application's dialogs:
/// a Yes/No message box, "Save Session", and the batch file of a saved
/// session.
class TDialogSessionPrompts : public TSessionPrompts {
public:
    /// The logons a batch file carries; either may be null.
    TDialogSessionPrompts(TLogonOption* sourceLogon, TLogonOption* targetLogon)
        : sourceLogon_(sourceLogon), targetLogon_(targetLogon) {}

    bool ConfirmYesNo(const std::string& text) override;
    TSaveAnswer AskSaveFile(const std::string& description, const std::string& fileName, const std::string& filter,
                            const std::string& extension) override;
    /// "Create Batch File" with both logons, preset with the session file
    /// unless it is empty.
    void OpenBatchFileDialog(const std::string& sessionFile) override;

private:
    static QWidget* ActiveWindow();

    TLogonOption* sourceLogon_;
    TLogonOption* targetLogon_;
};

}  // namespace stilbrook
