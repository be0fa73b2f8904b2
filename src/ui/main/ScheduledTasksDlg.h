#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "ui/controls/FileRequest.h"

namespace Ui {
class TScheduledTasksDlg;
}

class QTreeWidget;

namespace stilbrook {

class TScheduledTask;
class TDialogLayout;
class TTaskScheduler;

/// "Scheduled Tasks": the crontab lines this program wrote, each a batch
/// file run on a schedule, with New Task, Run, Delete, Properties and
/// Refresh. Lines of the crontab that are not ours are never shown or
/// changed.
class TScheduledTasksDlg : public QDialog {
public:
    /// Over the current user's crontab unless another scheduler is given.
    explicit TScheduledTasksDlg(QWidget* parent, std::unique_ptr<TTaskScheduler> scheduler = nullptr);
    ~TScheduledTasksDlg() override;

    /// The task dialog's browse button; a file dialog unless replaced.
    TChooseFileHook ChooseFile;

    void Refresh();
    /// The new-task dialog starting from `preset`; on OK the task is created,
    /// listed and selected. True when it was created.
    bool NewTask(const TScheduledTask& preset);
    /// "New Task": a daily task with no script yet.
    bool NewTask();
    /// Starts the selected task's batch file now, in the background.
    void RunSelected();
    /// Deletes the selected task after asking.
    void DeleteSelected();
    /// The properties of the selected task; on OK it is changed in place
    /// (renaming allowed). True when it was changed.
    bool EditSelected();

    QTreeWidget& List();
    /// Selects the task's row; false when it is not listed.
    bool Select(const std::string& name);
    TTaskScheduler& Scheduler() { return *scheduler_; }

private:
    /// The selected task's name; empty (after saying so) when none is.
    std::string SelectedName();
    bool EditTask(const QString& caption, const TScheduledTask& task,
                  const std::function<void(const TScheduledTask&)>& commit);
    void ConnectButtons();

    std::unique_ptr<Ui::TScheduledTasksDlg> ui_;
    std::unique_ptr<TTaskScheduler> scheduler_;
    std::unique_ptr<TDialogLayout> layout_;
};

}  // namespace stilbrook
