#include "engine/GUIProgressMonitor.h"

#include <algorithm>
#include <cstdio>

#include "engine/ConvertStatus.h"
#include "engine/ElapsedText.h"
#include "engine/ProgressControls.h"

namespace stilbrook {

void TGUIProgressMonitor::Setup(TProgressControls* controls) {
    controls_ = controls;
    UnitWord = "records";
    Reset();
}

void TGUIProgressMonitor::SetTotal(std::int64_t total) {
    totalUnknown_ = total == -1;
    if (controls_) controls_->SetBarMaximum(totalUnknown_ ? 0 : total);
    total_ = total;
}

void TGUIProgressMonitor::MoveBar(std::int64_t position) {
    if (!controls_) return;
    if (totalUnknown_) controls_->SetBarMaximum(position + 1);
    controls_->SetBarPosition(std::clamp<std::int64_t>(position, 0, controls_->BarMaximum()));
}

void TGUIProgressMonitor::ShowPercent(std::int64_t count) {
    if (total_ <= 0 || !controls_) return;
    char text[32];
    std::snprintf(text, sizeof text, "%.0f %%",
                  static_cast<double>(count) * 100.0 / static_cast<double>(total_));
    controls_->SetPercentText(text);
}

std::string TGUIProgressMonitor::ProgressText(std::int64_t count) const {
    double elapsed = TConvertStatus::NowMs() - StartTime;
    double remaining = 0;
    if (count > 0 && total_ > 0) {
        remaining = elapsed / (static_cast<double>(count) / static_cast<double>(total_)) - elapsed;
    }
    std::string total = total_ > 0 ? std::to_string(total_) : "> " + std::to_string(count);
    return std::to_string(count) + " " + UnitWord + " / " + total + " " + UnitWord +
           "    Elapsed: " + ElapsedText(elapsed, false) +
           "    Remaining: " + ElapsedText(remaining, false);
}

void TGUIProgressMonitor::Progress(std::int64_t count) {
    if (count % Step() != 0) return;
    MoveBar(count);
    ShowPercent(count);
    ShowStatus(ProgressText(count));
}

void TGUIProgressMonitor::Finish(std::int64_t count) {
    if (totalUnknown_ && controls_) controls_->SetBarMaximum(count);
    if (controls_) controls_->SetBarPosition(std::clamp<std::int64_t>(count, 0, controls_->BarMaximum()));
    ShowPercent(count);
}

void TGUIProgressMonitor::Reset() {
    if (!controls_) return;
    controls_->SetBarPosition(0);
    controls_->SetStatusText("");
    controls_->SetPercentText("");
    controls_->SetMessageText("");
}

void TGUIProgressMonitor::ShowMessage(const std::string& text) {
    if (controls_) controls_->SetMessageText(text);
}

void TGUIProgressMonitor::ShowStatus(const std::string& text) {
    if (controls_) controls_->SetStatusText(text);
}

void TGUIProgressMonitor::AppendStatus(const std::string& text) {
    if (controls_) controls_->SetStatusText(controls_->StatusText() + "    " + text);
}

}  // namespace stilbrook
