#include "wizard/IncrementalView.h"

#include "wizard/IncrementalUIPackage.h"

namespace stilbrook {

TIncrementalView::TIncrementalView(TIncrementalUIPackage& package) : package_(package) {
    package_.Column->OnChange = [this] {
        if (!EventsSuspended() && OnColumnChange) OnColumnChange();
        DoChange(package_.Column);
    };
    package_.ReadEverything->OnChange = [this] { DoChange(package_.ReadEverything); };
    package_.Overlap->OnChange = [this] { DoChange(package_.Overlap); };
}

void TIncrementalView::SetChoices(const std::vector<std::string>& items, int chosen) {
    package_.Column->SetItems(items);
    package_.Column->SetItemIndex(chosen);
}

int TIncrementalView::ChosenIndex() const { return package_.Column->ItemIndex(); }

void TIncrementalView::EnableReadEverything(bool enabled) { package_.ReadEverything->SetEnabled(enabled); }

bool TIncrementalView::ReadEverything() const { return package_.ReadEverything->Checked(); }

void TIncrementalView::SetReadEverything(bool checked) { package_.ReadEverything->SetChecked(checked); }

void TIncrementalView::ShowOverlap(bool shown) {
    package_.OverlapLabel->SetVisible(shown);
    package_.Overlap->SetVisible(shown);
}

bool TIncrementalView::OverlapShown() const { return package_.Overlap->IsVisible(); }

int TIncrementalView::OverlapSeconds() const { return static_cast<int>(package_.Overlap->Value()); }

void TIncrementalView::SetOverlapSeconds(int seconds) { package_.Overlap->SetValue(seconds); }

void TIncrementalView::SetNote(const std::string& text) {
    package_.Note->SetText(text);
    package_.Note->SetVisible(!text.empty());
}

void TIncrementalView::FocusColumn() { package_.Column->SetFocus(); }

}  // namespace stilbrook
