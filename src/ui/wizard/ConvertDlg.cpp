#include "ui/wizard/ConvertDlg.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>

#include "ui/controls/QtControl.h"

namespace stilbrook {
namespace {

constexpr qint64 kPumpMilliseconds = 50;
/// A row takes microseconds; 32 of them are well inside the 50 ms.
constexpr unsigned kRowsPerCheck = 32;

}  // namespace

TConvertDlg::TConvertDlg(const QString& formName) : TWizardDlg(formName) {
    back_ = AddButton(QStringLiteral("btnBack"), QStringLiteral("< &Back"));
    stop_ = AddButton(QStringLiteral("btnStop"), QStringLiteral("&Stop"));
    close_ = AddButton(QStringLiteral("btnClose"), QStringLiteral("&Close"));
    saveSession_ = AddButton(QStringLiteral("btnSaveSession"), QStringLiteral("Save Sess&ion"));
    view_ = AddButton(QStringLiteral("btnView"), QStringLiteral("&View"));
    close_->setToolTip(QStringLiteral("Close wizard and see import results"));
    stop_->setEnabled(false);
    view_->setEnabled(false);
    connect(back_, &QPushButton::clicked, this, [this] {
        RunUserAction(this, [this] {
            if (OnBack) OnBack();
        });
    });
    connect(stop_, &QPushButton::clicked, this, [this] { StopRun(); });
    connect(close_, &QPushButton::clicked, this, [this] { CloseWizard(); });
    connect(saveSession_, &QPushButton::clicked, this, [this] {
        RunUserAction(this, [this] {
            if (OnSaveSession) OnSaveSession();
        });
    });
    connect(view_, &QPushButton::clicked, this, [this] {
        RunUserAction(this, [this] {
            if (OnView) OnView();
        });
    });
    sincePump_.start();
}

void TConvertDlg::BeginRun() {
    running_ = true;
    for (QPushButton* button : {back_, close_, saveSession_, view_}) button->setEnabled(false);
    stop_->setEnabled(true);
    stop_->setFocus();
    sincePump_.restart();
}

void TConvertDlg::EndRun() {
    running_ = false;
    for (QPushButton* button : {back_, close_, saveSession_, view_}) button->setEnabled(true);
    stop_->setEnabled(false);
    close_->setFocus();
    // After the run's last lines are on the page: the wizard then closes as
    // its close box does, asking to save a new session.
    if (closeAfterRun_) {
        closeAfterRun_ = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void TConvertDlg::SetViewCaption(const std::string& caption) { view_->setText(ToQString(caption)); }

std::function<void()> TConvertDlg::Pump() {
    return [this] { PumpEvents(); };
}

void TConvertDlg::PumpEvents() {
    if (++rowsSinceCheck_ < kRowsPerCheck) return;
    rowsSinceCheck_ = 0;
    if (sincePump_.elapsed() < kPumpMilliseconds) return;
    QElapsedTimer pumping;
    pumping.start();
    QApplication::processEvents(QEventLoop::AllEvents);
    pumpNanoseconds_ += pumping.nsecsElapsed();
    ++pumpCount_;
    sincePump_.restart();
}

void TConvertDlg::StopRun() {
    RunUserAction(this, [this] {
        if (OnStop) OnStop();
    });
    // The run writes its own "Stopped" line into the output; one is enough.
    close_->setEnabled(true);
}

bool TConvertDlg::CanClose() {
    if (!running_) return !OnQueryClose || OnQueryClose();
    // The run is inside this page's event loop: it cannot close under it,
    // only stop and close once it has ended.
    AskToStop();
    return false;
}

bool TConvertDlg::AskToStop() {
    const auto answer = QMessageBox::question(this, QStringLiteral("Stilbrook"),
                                              QStringLiteral("A conversion is running. Stop it and close the wizard?"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes || !running_) return false;
    closeAfterRun_ = true;
    StopRun();
    return true;
}

void TConvertDlg::reject() {
    if (running_) {
        if (stop_->isEnabled()) StopRun();
        return;
    }
    close();
}

void TConvertDlg::CloseWizard() {
    bool mayClose = true;
    RunUserAction(this, [&] { mayClose = !OnQueryClose || OnQueryClose(); });
    if (mayClose) ClosePage();
}

}  // namespace stilbrook
