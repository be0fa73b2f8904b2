#include "ui/main/BatchFileCreateDlg.h"

#include <QMessageBox>
#include <QProcess>

#include "app/BatchOptions.h"
#include "app/ScheduledTask.h"
#include "app/TaskScheduler.h"
#include "ui/controls/DialogLayout.h"
#include "ui/controls/QtControl.h"
#include "ui/main/ScheduledTasksDlg.h"
#include "ui/main/WizardKinds.h"
#include "ui_BatchFileCreateDlg.h"

namespace stilbrook {
namespace {

QString SessionFilter() {
    QString filter = QStringLiteral("Session Files (*.uld *.ulq *.ula *.uls)");
    for (const TWizardKind& kind : TWizardKinds::All()) filter += QStringLiteral(";;") + QString::fromLatin1(kind.Filter);
    return filter;
}

}  // namespace

TBatchFileCreateDlg::TBatchFileCreateDlg(QWidget* parent, std::unique_ptr<TBatchOptions> options)
    : QDialog(parent), ui_(std::make_unique<Ui::TBatchFileCreateDlg>()), options_(std::move(options)) {
    ui_->setupUi(this);
    ChooseFile = [this](const TFileRequest& request) { return request.AskInDialog(this); };
    OpenInEditor = [](const std::string& file) {
        QProcess::startDetached(QStringLiteral("xdg-open"), {ToQString(file)});
    };
    NewScheduler = [] { return std::make_unique<TTaskScheduler>(); };
    ConnectBrowseButtons();
    layout_ = std::make_unique<TDialogLayout>(*this, "Software\\Veltrane\\Stilbrook\\BatchFileCreateDlg");
    connect(ui_->btnOK, &QPushButton::clicked, this, [this] { RunUserAction(this, [this] { CreateFile(); }); });
    connect(ui_->btnScheduleTask, &QPushButton::clicked, this,
            [this] { RunUserAction(this, [this] { CreateAndScheduleTask(); }); });
    connect(ui_->btnCancel, &QPushButton::clicked, this, [this] {
        accepted_ = false;
        reject();
    });
}

TBatchFileCreateDlg::~TBatchFileCreateDlg() = default;

void TBatchFileCreateDlg::ConnectBrowseButtons() {
    const QString batchSuffix = QString::fromLatin1(TBatchOptions::kBatchExtension);
    connect(ui_->btnSessionFile, &QToolButton::clicked, this, [this] {
        Browse(*ui_->edtSessionFile, {ui_->lblSessionFile->text(), SessionFilter(), QStringLiteral("uld"), {}, false});
    });
    connect(ui_->btnLogFile, &QToolButton::clicked, this, [this] {
        Browse(*ui_->edtLogFile, {QStringLiteral("Log File"), QStringLiteral("Log files (*.log)"), QStringLiteral("log"), {}, true});
    });
    connect(ui_->btnBatchFile, &QToolButton::clicked, this, [this, batchSuffix] {
        Browse(*ui_->edtBatchFile,
               {QStringLiteral("Batch File"), QStringLiteral("Batch files (*.%1)").arg(batchSuffix), batchSuffix, {}, true});
    });
}

void TBatchFileCreateDlg::Browse(QLineEdit& edit, const TFileRequest& request) {
    TFileRequest asked = request;
    asked.Current = edit.text();
    const std::string chosen = ChooseFile(asked);
    if (!chosen.empty()) edit.setText(ToQString(chosen));
}

void TBatchFileCreateDlg::SetSessionFileCaption(const std::string& caption) {
    ui_->lblSessionFile->setText(ToQString(caption));
}

void TBatchFileCreateDlg::PresetSessionFile(const std::string& sessionFile) {
    options_->PresetSessionFile(sessionFile);
    ui_->edtSessionFile->setText(ToQString(options_->SessionFile));
    ui_->edtLogFile->setText(ToQString(options_->LogFile));
    ui_->edtBatchFile->setText(ToQString(options_->BatchFile));
}

bool TBatchFileCreateDlg::Execute() {
    accepted_ = false;
    exec();
    return accepted_;
}

bool TBatchFileCreateDlg::CheckAndSave() {
    options_->SessionFile = ToStdString(ui_->edtSessionFile->text());
    options_->LogFile = ToStdString(ui_->edtLogFile->text());
    options_->BatchFile = ToStdString(ui_->edtBatchFile->text());
    if (!options_->Validate()) {
        QMessageBox::warning(this, windowTitle(), ToQString(options_->ErrorMessage));
        return false;
    }
    options_->Save();
    return true;
}

void TBatchFileCreateDlg::CreateFile() {
    if (!CheckAndSave()) return;
    QMessageBox::information(this, windowTitle(), ToQString("File " + options_->BatchFile + " Created."));
    OpenInEditor(options_->BatchFile);
    accepted_ = true;
    accept();
}

void TBatchFileCreateDlg::CreateAndScheduleTask() {
    if (!CheckAndSave()) return;
    // The script is written now whatever happens to the task.
    accepted_ = true;
    TScheduledTasksDlg tasks(this, NewScheduler());
    tasks.ChooseFile = ChooseFile;
    // The new-task dialog opens over the list, as the user expects; the list
    // is then shown modally on its own.
    tasks.show();
    tasks.NewTask(TScheduledTask::ForScript(options_->BatchFile));
    tasks.hide();
    tasks.exec();
    accept();
}

}  // namespace stilbrook
