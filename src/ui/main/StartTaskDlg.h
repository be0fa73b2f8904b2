#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "ui/main/MainForm.h"

namespace Ui {
class TStartTaskDlg;
}

class QToolButton;

namespace stilbrook {

/// "Start a task": the four wizards, the four kinds of saved session (each
/// with its recent files under the arrow) and "Do not show on start".
/// A link closes the dialog and then starts its task.
class TStartTaskDlg : public QDialog {
public:
    explicit TStartTaskDlg(TMainForm& main);
    ~TStartTaskDlg() override;

    /// Shows the dialog modally, then runs the task the user chose.
    void Execute();

private:
    void Choose(std::function<void()> task);
    void BindWizard(QToolButton* link, TMainForm::TKind kind);
    void BindSession(QToolButton* link, TMainForm::TKind kind);
    void FillRecent(QMenu& menu, TMainForm::TKind kind);
    /// "name.uld  (~/folder)": the file and where it is.
    static QString RecentCaption(const QString& path);

    std::unique_ptr<Ui::TStartTaskDlg> ui_;
    TMainForm& main_;
    std::function<void()> chosen_;
};

}  // namespace stilbrook
