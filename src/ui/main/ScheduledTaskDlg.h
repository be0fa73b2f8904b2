#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "app/ScheduledTask.h"
#include "ui/controls/FileRequest.h"

namespace Ui {
class TScheduledTaskDlg;
}

namespace stilbrook {

/// "New Task" and "Task Properties": a task's name, the batch file it runs
/// and its schedule, either one of cron's words or five cron fields. "OK"
/// hands the task to `Commit` and closes only when it was taken; any
/// refusal (an invalid field, a taken name) is shown and the dialog stays.
class TScheduledTaskDlg : public QDialog {
public:
    TScheduledTaskDlg(QWidget* parent, const QString& caption, const TScheduledTask& task);
    ~TScheduledTaskDlg() override;

    /// The browse button beside the script; a file dialog unless replaced.
    TChooseFileHook ChooseFile;
    /// Creates or changes the task; throws EStilbrook to refuse it.
    std::function<void(const TScheduledTask& task)> Commit;

    /// The task as the controls give it; throws EStilbrook naming the fault.
    TScheduledTask Task() const;
    void SetSchedule(const TCronSchedule& schedule);
    /// "OK".
    void Confirm();

private:
    void FillScheduleChoices();
    void ScheduleChosen();
    void UpdateCrontabLine();
    void Browse();

    std::unique_ptr<Ui::TScheduledTaskDlg> ui_;
};

}  // namespace stilbrook
