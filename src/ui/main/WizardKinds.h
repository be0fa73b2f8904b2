#pragma once

#include <array>
#include <memory>

#include "ui/main/MainForm.h"

namespace stilbrook {

class TConvertWizard;
class TSessionManager;

/// One of the four conversions the main window starts: its actions, its
/// session files and its wizard.
struct TWizardKind {
    TMainForm::TKind Kind;
    const char* ConvertType;
    const char* WizardAction;
    const char* SessionAction;
    /// The open dialog's caption, filter and default extension.
    const char* Caption;
    const char* Filter;
    const char* Extension;

    /// The kind's wizard, created, its View showing the target collection.
    std::unique_ptr<TConvertWizard> NewWizard(TSessionManager& manager) const;
};

/// The table of the four kinds.
class TWizardKinds {
public:
    static const std::array<TWizardKind, 4>& All();
    static const TWizardKind& Of(TMainForm::TKind kind);
};

}  // namespace stilbrook
