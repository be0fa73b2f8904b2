/*
 * Lists the scheduled batch files and lets the user create, change, run and delete them through a
 * TTaskScheduler. The rows hold only text: an action on a task takes its name from the current row
 * and goes to the scheduler with it, and after a change Refresh() rebuilds the list from the
 * scheduler. New and edited tasks share EditTask() and differ in the commit function they pass.
 * Button actions other than Close, the double click and the first fill run inside RunUserAction().
 */
#include "ui/main/ScheduledTasksDlg.h"

#include <sys/wait.h>

#include <QColor>
#include <QHeaderView>
#include <QMessageBox>
#include <QTreeWidget>

#include <filesystem>
#include <thread>

#include "app/ScheduledTask.h"
#include "app/TaskScheduler.h"
#include "ui/controls/DialogLayout.h"
#include "ui/controls/QtControl.h"
#include "ui/main/ScheduledTaskDlg.h"
#include "ui_ScheduledTasksDlg.h"

namespace stilbrook {
namespace {

// Column indexes; the texts given to a row in Refresh() must follow this order.
enum TColumn { kName, kSchedule, kStatus, kScript };

// The error_code overload answers false instead of throwing when the lookup fails, so an
// unreachable path counts as missing. So does a directory, while a link to a regular file passes.
bool ScriptExists(const TScheduledTask& task) {
    std::error_code error;
    return std::filesystem::is_regular_file(task.ScriptPath, error);
}

/// Waits for a started run in the background, so it leaves no zombie
/// behind however long it takes and whether or not the window stays open.
void ReapWhenDone(pid_t pid) {
    // The thread holds its own copy of the pid and touches nothing of the dialog, which is why it
    // can be detached.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace

TScheduledTasksDlg::TScheduledTasksDlg(QWidget* parent, std::unique_ptr<TTaskScheduler> scheduler)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TScheduledTasksDlg>()),
      scheduler_(scheduler ? std::move(scheduler) : std::make_unique<TTaskScheduler>()) {
    ui_->setupUi(this);
    ui_->lblCrontab->setText(
        QStringLiteral("Each task is a line of your crontab: cron runs its batch file with /bin/sh at the times "
                       "given. Other lines of the crontab are left as they are."));
    ui_->lvTasks->header()->setSectionResizeMode(kScript, QHeaderView::Stretch);
    ChooseFile = [this](const TFileRequest& request) { return request.AskInDialog(this); };
    ConnectButtons();
    // layout_ is the last member, so it is destroyed first, while the header it was given still
    // exists.
    layout_ = std::make_unique<TDialogLayout>(*this, "Software\\Veltrane\\Stilbrook\\ScheduledTasksDlg",
                                              std::vector<std::pair<const char*, QHeaderView*>>{
                                                  {"Tasks", ui_->lvTasks->header()}});
    RunUserAction(this, [this] { Refresh(); });
}

TScheduledTasksDlg::~TScheduledTasksDlg() = default;

void TScheduledTasksDlg::ConnectButtons() {
    auto on = [this](QPushButton* button, const std::function<void()>& action) {
        // `action` is copied into the connection, because the reference passed to on() may not
        // outlive that call.
        connect(button, &QPushButton::clicked, this, [this, action] { RunUserAction(this, action); });
    };
    on(ui_->btnNewTask, [this] { NewTask(); });
    on(ui_->btnRun, [this] { RunSelected(); });
    on(ui_->btnDelete, [this] { DeleteSelected(); });
    on(ui_->btnProperties, [this] { EditSelected(); });
    on(ui_->btnRefresh, [this] { Refresh(); });
    connect(ui_->lvTasks, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunUserAction(this, [this] { EditSelected(); }); });
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

QTreeWidget& TScheduledTasksDlg::List() { return *ui_->lvTasks; }

// clear() deletes the items, so the current row is remembered by name and looked up again at the
// end. If that task is gone, Select() finds nothing and its false is ignored.
void TScheduledTasksDlg::Refresh() {
    const QString selected = ui_->lvTasks->currentItem() != nullptr ? ui_->lvTasks->currentItem()->text(kName) : QString();
    ui_->lvTasks->clear();
    for (const TScheduledTask& task : scheduler_->List()) {
        const bool ready = ScriptExists(task);
        auto* item = new QTreeWidgetItem(ui_->lvTasks, {ToQString(task.Name), ToQString(task.Schedule.Text()),
                                                        ready ? QStringLiteral("Ready") : QStringLiteral("Batch file missing"),
                                                        ToQString(task.ScriptPath)});
        // cron would start it and fail at every run: the user should see it.
        if (!ready) item->setForeground(kStatus, QColor(Qt::red));
        item->setToolTip(kScript, ToQString(task.ToCrontabLine()));
    }
    for (int column : {kName, kSchedule, kStatus}) ui_->lvTasks->resizeColumnToContents(column);
    if (!selected.isEmpty()) Select(ToStdString(selected));
}

bool TScheduledTasksDlg::Select(const std::string& name) {
    const auto found = ui_->lvTasks->findItems(ToQString(name), Qt::MatchExactly, kName);
    if (found.isEmpty()) return false;
    ui_->lvTasks->setCurrentItem(found.first());
    return true;
}

// Callers stop on the empty result without a message of their own, as the user has already been
// told.
std::string TScheduledTasksDlg::SelectedName() {
    QTreeWidgetItem* item = ui_->lvTasks->currentItem();
    if (item == nullptr) {
        QMessageBox::information(this, windowTitle(), QStringLiteral("Please select a task."));
        return {};
    }
    return ToStdString(item->text(kName));
}

// `commit` runs inside the dialog's OK, so when it throws EStilbrook the dialog stays open and
// `committed` is not set. After a rename from "backup" to "nightly", Refresh() looks for "backup"
// in vain and the Select() that follows picks "nightly". Capturing by reference works because
// exec() returns before the locals end.
bool TScheduledTasksDlg::EditTask(const QString& caption, const TScheduledTask& task,
                                  const std::function<void(const TScheduledTask&)>& commit) {
    TScheduledTaskDlg dialog(this, caption, task);
    dialog.ChooseFile = ChooseFile;
    std::string committed;
    dialog.Commit = [&](const TScheduledTask& edited) {
        commit(edited);
        committed = edited.Name;
    };
    if (dialog.exec() != QDialog::Accepted) return false;
    Refresh();
    Select(committed);
    return true;
}

bool TScheduledTasksDlg::NewTask(const TScheduledTask& preset) {
    return EditTask(QStringLiteral("New Task"), preset,
                    [this](const TScheduledTask& task) { scheduler_->Create(task); });
}

bool TScheduledTasksDlg::NewTask() { return NewTask(TScheduledTask()); }

bool TScheduledTasksDlg::EditSelected() {
    const std::string name = SelectedName();
    if (name.empty()) return false;
    // The old name is captured by value and stays the key for Change(), since the edited task may
    // carry a new one.
    return EditTask(QStringLiteral("Task Properties"), scheduler_->Find(name),
                    [this, name](const TScheduledTask& task) { scheduler_->Change(name, task); });
}

void TScheduledTasksDlg::RunSelected() {
    const std::string name = SelectedName();
    if (name.empty()) return;
    const pid_t pid = scheduler_->RunNow(name);
    // Handed over before the message box, which blocks until it is closed; the run may end sooner.
    ReapWhenDone(pid);
    QMessageBox::information(this, windowTitle(),
                             ToQString("Task " + name + " started (process " + std::to_string(pid) + ")."));
}

void TScheduledTasksDlg::DeleteSelected() {
    const std::string name = SelectedName();
    if (name.empty()) return;
    // Cancel is the default button, so pressing Enter straight away deletes nothing.
    if (QMessageBox::question(this, windowTitle(), ToQString("Delete task " + name + "?"),
                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    scheduler_->Delete(name);
    Refresh();
}

}  // namespace stilbrook
