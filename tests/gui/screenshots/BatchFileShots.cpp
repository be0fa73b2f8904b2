#include "gui/screenshots/BatchFileShots.h"

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/CrontabFile.h"
#include "app/LogonBatchFileCreator.h"
#include "app/ScheduledTask.h"
#include "app/TaskScheduler.h"
#include "gui/GuiLogon.h"
#include "gui/screenshots/ShotFile.h"
#include "ui/main/LogonBatchFileCreateDlg.h"
#include "ui/main/ScheduledTaskDlg.h"
#include "ui/main/ScheduledTasksDlg.h"

namespace stilbrook {
namespace {

std::string Touch(const std::string& file) {
    std::ofstream(file) << "#!/bin/sh\n";
    return file;
}

TScheduledTask Task(const std::string& name, const std::string& schedule, const std::string& script) {
    TScheduledTask task = TScheduledTask::ForScript(script);
    task.Name = name;
    task.Schedule = TCronSchedule::Parse(schedule);
    return task;
}

void CreateBatchFileDialog(const QString& folder, test::GuiLogon& logon, const std::string& jobs) {
    TLogonBatchFileCreator creator(logon.SourceLogonOption(), logon.TargetLogonOption());
    TLogonBatchFileCreateDlg dialog(nullptr, creator);
    dialog.PresetSessionFile(jobs + "/customers-to-mongo.uld");
    // As tall as the wrapped logon texts need at that width, no taller.
    const int width = 760;
    dialog.resize(width, dialog.layout()->hasHeightForWidth() ? dialog.layout()->totalHeightForWidth(width)
                                                            : dialog.sizeHint().height());
    dialog.show();
    Save(&dialog, folder, "create-batch-file", false);
}

void ScheduledTasksWindow(const QString& folder, const std::string& jobs, const std::string& crontab) {
    std::ofstream(crontab) << "MAILTO=dba@example.com\n15 3 * * * /usr/local/bin/backup.sh --full\n";
    {
        TTaskScheduler scheduler(std::make_unique<TCrontabFile>(crontab));
        scheduler.Create(Task("customers-to-mongo", "30 1 * * mon-fri", Touch(jobs + "/customers-to-mongo.sh")));
        scheduler.Create(Task("orders-hourly", "@hourly", Touch(jobs + "/orders-to-mongo.sh")));
        scheduler.Create(Task("suppliers-monthly", "0 4 1 * *", jobs + "/suppliers-to-mongo.sh"));
    }
    TScheduledTasksDlg tasks(nullptr, std::make_unique<TTaskScheduler>(std::make_unique<TCrontabFile>(crontab)));
    tasks.resize(980, 360);
    tasks.show();
    tasks.Select("customers-to-mongo");
    Save(&tasks, folder, "scheduled-tasks", false);

    TScheduledTaskDlg task(&tasks, QStringLiteral("New Task"), TScheduledTask::ForScript(jobs + "/products-to-mongo.sh"));
    task.SetSchedule(TCronSchedule::Parse("45 22 * * sun"));
    task.resize(640, task.sizeHint().height());
    task.show();
    Save(&task, folder, "scheduled-task-new", false);
}

}  // namespace

void BatchFileShots(const QString& folder, const test::E2eServers& servers) {
    test::GuiLogon logon(servers);
    const std::string jobs = logon.Dirs().File("Documents/Stilbrook");
    std::filesystem::create_directories(jobs);
    CreateBatchFileDialog(folder, logon, jobs);
    ScheduledTasksWindow(folder, jobs, logon.Dirs().File("crontab"));
}

}  // namespace stilbrook
