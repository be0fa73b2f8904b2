#pragma once

#include <QElapsedTimer>

#include <cstdint>

#include "wizard/ConvertPage.h"
#include "ui/wizard/WizardDlg.h"

class QPushButton;

namespace stilbrook {

/// The frame of a convert page: Back, Stop, Close, Save Session and View.
/// While the session runs only Stop is usable; Stop (or Esc) asks the run
/// to end and lets the page close.
class TConvertDlg : public TWizardDlg, public TConvertPage {
public:
    explicit TConvertDlg(const QString& formName);

    void BeginRun() override;
    void EndRun() override;
    void SetViewCaption(const std::string& caption) override;
    std::function<void()> Pump() override;

    bool IsRunning() const { return running_; }
    /// During a run: asks whether to stop it and close the wizard; on Yes
    /// the run is told to stop and the wizard closes once it has ended.
    /// Whether the user said Yes.
    bool AskToStop();
    /// How often the pump let events through, and the time that took.
    std::int64_t PumpCount() const { return pumpCount_; }
    double PumpSeconds() const { return static_cast<double>(pumpNanoseconds_) / 1e9; }

protected:
    /// As the Close button; while the session runs, asks whether to stop it
    /// and close the wizard when it has ended.
    bool CanClose() override;
    /// Esc during a run stops it; otherwise it closes as the close box does.
    void reject() override;

private:
    void StopRun();
    void CloseWizard();
    /// At most every 50 ms: let the window's events through.
    void PumpEvents();

    QPushButton* back_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* saveSession_ = nullptr;
    QPushButton* view_ = nullptr;
    QElapsedTimer sincePump_;
    /// Rows since the clock was last read: reading it after every row
    /// would cost more than the events.
    unsigned rowsSinceCheck_ = 0;
    std::int64_t pumpCount_ = 0;
    std::int64_t pumpNanoseconds_ = 0;
    bool running_ = false;
    bool closeAfterRun_ = false;
};

}  // namespace stilbrook
