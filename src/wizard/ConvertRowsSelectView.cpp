#include "wizard/ConvertRowsSelectView.h"

#include "platform/TextUtil.h"
#include "wizard/ConvertRowsSelectUIPackage.h"

namespace stilbrook {

TConvertRowsSelectView::TConvertRowsSelectView(TConvertRowsSelectUIPackage& package) : package_(package) {
    package_.ConvertRows->SetItemIndex(0);
    ShowCounts();
    package_.ConvertRows->OnChange = [this] {
        ShowCounts();
        DoChange(package_.ConvertRows);
    };
    package_.RowCount->OnChange = [this] { DoChange(package_.RowCount); };
    package_.SkipRows->OnChange = [this] { DoChange(package_.SkipRows); };
}

void TConvertRowsSelectView::ShowCounts() {
    const bool part = package_.ConvertRows->ItemIndex() > 0;
    package_.RowCount->SetVisible(part);
    package_.SkipRows->SetVisible(part);
    package_.SkipRowsLabel->SetVisible(part);
}

std::string TConvertRowsSelectView::RowsTypeText() const { return package_.ConvertRows->Text(); }

void TConvertRowsSelectView::SelectRowsType(const std::string& type) {
    const int index = package_.ConvertRows->IndexOf(type);
    if (index < 0) return;
    package_.ConvertRows->SetItemIndex(index);
    ShowCounts();
}

std::int64_t TConvertRowsSelectView::RowCount() const { return package_.RowCount->Value(); }

void TConvertRowsSelectView::SetRowCount(std::int64_t rows) { package_.RowCount->SetValue(rows); }

std::int64_t TConvertRowsSelectView::SkipRows() const { return package_.SkipRows->Value(); }

void TConvertRowsSelectView::SetSkipRows(std::int64_t rows) { package_.SkipRows->SetValue(rows); }

}  // namespace stilbrook
