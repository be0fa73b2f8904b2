/*
 * Edits one cron task through form controls and shows the crontab line that would result while the
 * user types. The constructor fills the controls from the given task, and Task() is the way back:
 * it rebuilds a task from the controls and throws on a bad value. UpdateCrontabLine() turns that
 * exception into label text, Confirm() into a warning. The data of the chosen schedule entry
 * decides whether a word or the five time fields count.
 */
#include "ui/main/ScheduledTaskDlg.h"

#include <QMessageBox>

#include <array>

#include "app/BatchOptions.h"
#include "platform/Exceptions.h"
#include "ui/controls/QtControl.h"
#include "ui_ScheduledTaskDlg.h"

namespace stilbrook {
namespace {

// Caption is what the combo box displays; Word becomes the item's data, which SetSchedule(),
// ScheduleChosen() and Task() work with.
struct TScheduleChoice {
    const char* Caption;
    const char* Word;
};

/// cron's words in the order people pick them; an empty word means the five
/// fields.
constexpr std::array<TScheduleChoice, 7> kChoices = {{
    {"Every day at midnight (@daily)", "@daily"},
    {"Every hour, on the hour (@hourly)", "@hourly"},
    {"Every Sunday at midnight (@weekly)", "@weekly"},
    {"The first of every month at midnight (@monthly)", "@monthly"},
    {"Every 1 January at midnight (@yearly)", "@yearly"},
    {"When the computer starts (@reboot)", "@reboot"},
    {"At set times", ""},
}};

}  // namespace

TScheduledTaskDlg::TScheduledTaskDlg(QWidget* parent, const QString& caption, const TScheduledTask& task)
    : QDialog(parent), ui_(std::make_unique<Ui::TScheduledTaskDlg>()) {
    ui_->setupUi(this);
    setWindowTitle(caption);
    ChooseFile = [this](const TFileRequest& request) { return request.AskInDialog(this); };
    Commit = [](const TScheduledTask&) {};
    FillScheduleChoices();
    ui_->edtName->setText(ToQString(task.Name));
    ui_->edtScript->setText(ToQString(task.ScriptPath));
    SetSchedule(task.Schedule);
    // Connected after the controls are filled, so the starting texts do not each rebuild the
    // crontab line.
    for (QLineEdit* edit : {ui_->edtName, ui_->edtScript, ui_->edtMinute, ui_->edtHour, ui_->edtDayOfMonth,
                            ui_->edtMonth, ui_->edtDayOfWeek}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateCrontabLine(); });
    }
    connect(ui_->cbbSchedule, &QComboBox::currentIndexChanged, this, [this] { ScheduleChosen(); });
    connect(ui_->btnScript, &QToolButton::clicked, this, [this] { Browse(); });
    connect(ui_->btnOK, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    UpdateCrontabLine();
}

TScheduledTaskDlg::~TScheduledTaskDlg() = default;

void TScheduledTaskDlg::FillScheduleChoices() {
    for (const TScheduleChoice& choice : kChoices) {
        ui_->cbbSchedule->addItem(QString::fromLatin1(choice.Caption), QString::fromLatin1(choice.Word));
    }
}

// Selects the entry whose data matches the schedule's word, or the one with the empty word for a
// schedule of fields. An unlisted word gets its own entry before the last one, so "At set times"
// stays at the end: with seven entries it goes in at index 6.
void TScheduledTaskDlg::SetSchedule(const TCronSchedule& schedule) {
    const QString word = schedule.IsSpecialWord() ? ToQString(schedule.Text()) : QString();
    int index = ui_->cbbSchedule->findData(word);
    if (index < 0) {
        // A synonym cron knows ("@annually", "@midnight") stays as written.
        ui_->cbbSchedule->insertItem(ui_->cbbSchedule->count() - 1, word, word);
        index = ui_->cbbSchedule->findData(word);
    }
    if (!schedule.IsSpecialWord()) {
        const std::vector<std::string> fields = schedule.Fields();
        QLineEdit* edits[] = {ui_->edtMinute, ui_->edtHour, ui_->edtDayOfMonth, ui_->edtMonth, ui_->edtDayOfWeek};
        // The edits stand in cron's field order; the double bound keeps the loop inside both
        // lists.
        for (std::size_t i = 0; i < fields.size() && i < std::size(edits); ++i) edits[i]->setText(ToQString(fields[i]));
    }
    ui_->cbbSchedule->setCurrentIndex(index);
    // Called directly because setCurrentIndex() emits nothing when the index stays the same, and
    // during construction the signal is not connected yet.
    ScheduleChosen();
}

// Fills in times only when minute and hour are both empty, so times already set are kept. A new
// @daily task switched to "At set times" gets 0 2 * * *, which is 02:00 every day. Choosing a word
// merely disables the panel; its texts survive for switching back.
void TScheduledTaskDlg::ScheduleChosen() {
    const bool atTimes = ui_->cbbSchedule->currentData().toString().isEmpty();
    ui_->pnlTimes->setEnabled(atTimes);
    if (atTimes && ui_->edtMinute->text().isEmpty() && ui_->edtHour->text().isEmpty()) {
        // Night hours, when nobody waits for the servers.
        ui_->edtMinute->setText(QStringLiteral("0"));
        ui_->edtHour->setText(QStringLiteral("2"));
        for (QLineEdit* edit : {ui_->edtDayOfMonth, ui_->edtMonth, ui_->edtDayOfWeek}) edit->setText(QStringLiteral("*"));
    }
    UpdateCrontabLine();
}

// The time fields are read only when the chosen entry has no word, so a bad value left in the
// disabled panel does not matter. The script path, unlike the other texts, is not trimmed.
TScheduledTask TScheduledTaskDlg::Task() const {
    TScheduledTask task;
    task.Name = ToStdString(ui_->edtName->text().trimmed());
    task.ScriptPath = ToStdString(ui_->edtScript->text());
    const QString word = ui_->cbbSchedule->currentData().toString();
    task.Schedule = word.isEmpty()
                        ? TCronSchedule::FromFields(ToStdString(ui_->edtMinute->text().trimmed()),
                                                    ToStdString(ui_->edtHour->text().trimmed()),
                                                    ToStdString(ui_->edtDayOfMonth->text().trimmed()),
                                                    ToStdString(ui_->edtMonth->text().trimmed()),
                                                    ToStdString(ui_->edtDayOfWeek->text().trimmed()))
                        : TCronSchedule::Parse(ToStdString(word));
    task.Validate();
    return task;
}

void TScheduledTaskDlg::UpdateCrontabLine() {
    try {
        ui_->lblCrontabLine->setText(QStringLiteral("Crontab line: ") + ToQString(Task().ToCrontabLine()));
    } catch (const EStilbrook& error) {
        ui_->lblCrontabLine->setText(ToQString(error.what()));
    }
}

// accept() comes after Commit() has returned, so an EStilbrook from Task() or Commit() leaves the
// dialog open with the input intact.
void TScheduledTaskDlg::Confirm() {
    try {
        Commit(Task());
    } catch (const EStilbrook& error) {
        QMessageBox::warning(this, windowTitle(), ToQString(error.what()));
        return;
    }
    accept();
}

void TScheduledTaskDlg::Browse() {
    const QString suffix = QString::fromLatin1(TBatchOptions::kBatchExtension);
    const std::string chosen = ChooseFile({QStringLiteral("Batch File"), QStringLiteral("Batch files (*.%1)").arg(suffix),
                                           suffix, ui_->edtScript->text(), false});
    // An empty answer keeps the present path; a new one triggers textChanged, which refreshes the
    // crontab line.
    if (!chosen.empty()) ui_->edtScript->setText(ToQString(chosen));
}

}  // namespace stilbrook
