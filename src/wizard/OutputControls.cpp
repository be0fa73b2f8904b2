#include "wizard/OutputControls.h"

#include "controls/LabelControl.h"
#include "controls/ProgressBarControl.h"
#include "controls/TextControl.h"

namespace stilbrook {

std::int64_t TOutputControls::BarMaximum() const { return progress_.Maximum(); }

void TOutputControls::SetBarMaximum(std::int64_t maximum) { progress_.SetMaximum(maximum); }

void TOutputControls::SetBarPosition(std::int64_t position) { progress_.SetPosition(position); }

std::string TOutputControls::StatusText() const { return notify_.Text(); }

void TOutputControls::SetStatusText(const std::string& text) {
    notify_.SetText(text);
    notify_.SetHint(text);
}

void TOutputControls::SetMessageText(const std::string& text) {
    message_.SetText(text);
    message_.SetHint(text);
}

void TOutputControls::SetPercentText(const std::string& text) { percent_.SetText(text); }

void TOutputControls::AddLine(const std::string& text) {
    if (output_ != nullptr) output_->AppendLine(text);
}

void TOutputControls::Clear() {
    if (output_ != nullptr) output_->SetText("");
}

}  // namespace stilbrook
