#include "wizard/OutputControls.h"

#include "wizard/OutputUIPackage.h"

namespace stilbrook {

std::int64_t TOutputControls::BarMaximum() const { return package_.Progress->Maximum(); }

void TOutputControls::SetBarMaximum(std::int64_t maximum) { package_.Progress->SetMaximum(maximum); }

void TOutputControls::SetBarPosition(std::int64_t position) { package_.Progress->SetPosition(position); }

std::string TOutputControls::StatusText() const { return package_.Notify->Text(); }

void TOutputControls::SetStatusText(const std::string& text) {
    package_.Notify->SetText(text);
    package_.Notify->SetHint(text);
}

void TOutputControls::SetMessageText(const std::string& text) {
    package_.Message->SetText(text);
    package_.Message->SetHint(text);
}

void TOutputControls::SetPercentText(const std::string& text) { package_.Percent->SetText(text); }

void TOutputControls::AddLine(const std::string& text) { package_.Output->AppendLine(text); }

void TOutputControls::Clear() { package_.Output->SetText(""); }

}  // namespace stilbrook
