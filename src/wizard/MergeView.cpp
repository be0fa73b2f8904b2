#include "wizard/MergeView.h"

#include <algorithm>

#include "platform/TextUtil.h"
#include "wizard/MergeUIPackage.h"

namespace stilbrook {

TMergeView::TMergeView(TMergeUIPackage& package) : package_(package) {
    if (package_.KeyColumns != nullptr) package_.KeyColumns->OnChange = [this] { DoChange(package_.KeyColumns); };
    package_.IdFrom->OnChange = [this] { DoChange(package_.IdFrom); };
    package_.SyncDeletes->OnChange = [this] {
        UpdateLimit();
        DoChange(package_.SyncDeletes);
    };
    package_.MaxDeletePercent->OnChange = [this] { DoChange(package_.MaxDeletePercent); };
    UpdateLimit();
}

bool TMergeView::ChoosesKeys() const { return package_.KeyColumns != nullptr; }

void TMergeView::ShowMerge(bool shown) { package_.Group->SetVisible(shown); }

bool TMergeView::MergeShown() const { return package_.Group->IsVisible(); }

void TMergeView::SetKeyColumns(const std::vector<std::string>& columns, const std::vector<std::string>& checked) {
    keyColumns_ = columns;
    if (package_.KeyColumns == nullptr) return;
    package_.KeyColumns->SetItems(columns);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const bool ticked = std::any_of(checked.begin(), checked.end(),
                                        [&](const std::string& name) { return SameText(name, columns[i]); });
        package_.KeyColumns->SetChecked(static_cast<int>(i), ticked);
    }
}

std::vector<std::string> TMergeView::CheckedKeyColumns() const {
    std::vector<std::string> checked;
    if (package_.KeyColumns == nullptr) return checked;
    for (std::size_t i = 0; i < keyColumns_.size(); ++i) {
        if (package_.KeyColumns->Checked(static_cast<int>(i))) checked.push_back(keyColumns_[i]);
    }
    return checked;
}

void TMergeView::SetKeyNote(const std::string& text) { package_.KeyNote->SetText(text); }

void TMergeView::FocusKeys() {
    if (package_.KeyColumns != nullptr) package_.KeyColumns->SetFocus();
}

bool TMergeView::IdFromKey() const { return package_.IdFrom->ItemIndex() != 1; }

void TMergeView::SetIdFromKey(bool fromKey) { package_.IdFrom->SetItemIndex(fromKey ? 0 : 1); }

bool TMergeView::SyncDeletes() const { return deletesAllowed_ && package_.SyncDeletes->Checked(); }

void TMergeView::SetSyncDeletes(bool sync) {
    package_.SyncDeletes->SetChecked(sync && deletesAllowed_);
    UpdateLimit();
}

int TMergeView::MaxDeletePercent() const { return static_cast<int>(package_.MaxDeletePercent->Value()); }

void TMergeView::SetMaxDeletePercent(int percent) { package_.MaxDeletePercent->SetValue(percent); }

void TMergeView::AllowDeletes(bool allowed, const std::string& why) {
    deletesAllowed_ = allowed;
    if (!allowed) package_.SyncDeletes->SetChecked(false);
    package_.SyncDeletes->SetEnabled(allowed);
    if (package_.DeletesNote != nullptr) {
        package_.DeletesNote->SetText(allowed ? std::string() : why);
        package_.DeletesNote->SetVisible(!allowed);
    }
    UpdateLimit();
}

void TMergeView::UpdateLimit() { package_.MaxDeletePercent->SetEnabled(SyncDeletes()); }

}  // namespace stilbrook
