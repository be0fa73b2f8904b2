#include "ui/main/ScheduledTasksDlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/ScheduledTask.h"
#include "app/TaskScheduler.h"
#include "ui/controls/QtControl.h"

namespace stilbrook {

TScheduledTasksDlg::TScheduledTasksDlg(QWidget* parent, std::unique_ptr<TTaskScheduler> scheduler)
    : QDialog(parent), scheduler_(scheduler ? std::move(scheduler) : std::make_unique<TTaskScheduler>()) {
    setObjectName(QStringLiteral("TScheduledTasksDlg"));
    setWindowTitle(QStringLiteral("Scheduled Tasks"));
    resize(820, 400);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lvTasks"));
    list_->setRootIsDecorated(false);
    list_->setAlternatingRowColors(true);
    list_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Schedule"), QStringLiteral("Script")});
    list_->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* refresh = buttons->addButton(QStringLiteral("Refresh"), QDialogButtonBox::ActionRole);
    refresh->setObjectName(QStringLiteral("btnRefresh"));
    QPushButton* remove = buttons->addButton(QStringLiteral("Delete"), QDialogButtonBox::ActionRole);
    remove->setObjectName(QStringLiteral("btnDelete"));
    connect(refresh, &QPushButton::clicked, this, [this] { RunUserAction(this, [this] { Refresh(); }); });
    connect(remove, &QPushButton::clicked, this, [this] { RunUserAction(this, [this] { DeleteSelected(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    RunUserAction(this, [this] { Refresh(); });
}

TScheduledTasksDlg::~TScheduledTasksDlg() = default;

void TScheduledTasksDlg::Refresh() {
    list_->clear();
    for (const TScheduledTask& task : scheduler_->List()) {
        new QTreeWidgetItem(list_, {ToQString(task.Name), ToQString(task.Schedule.Text()), ToQString(task.ScriptPath)});
    }
    list_->resizeColumnToContents(0);
    list_->resizeColumnToContents(1);
}

void TScheduledTasksDlg::DeleteSelected() {
    QTreeWidgetItem* item = list_->currentItem();
    if (item == nullptr) {
        QMessageBox::information(this, windowTitle(), QStringLiteral("Please select a task."));
        return;
    }
    const QString name = item->text(0);
    if (QMessageBox::question(this, windowTitle(), QStringLiteral("Delete task %1?").arg(name),
                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    scheduler_->Delete(ToStdString(name));
    Refresh();
}

}  // namespace stilbrook
