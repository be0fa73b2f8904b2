#include "wizard/SourceItemsView.h"

#include <algorithm>

#include "wizard/SourceItemsUIPackage.h"

namespace stilbrook {
namespace {

constexpr int kInclude = 0;
constexpr int kName = 1;

}  // namespace

TSourceItemsView::TSourceItemsView(TSourceItemsUIPackage& package) : package_(package) {
    TGridControl& grid = *package_.Items;
    grid.SetColumns({"Include", "Table"});
    grid.SetColumnKind(kInclude, TGridControl::TColumnKind::Check);
    grid.SetColumnKind(kName, TGridControl::TColumnKind::ReadOnly);
    package_.SelectAll->OnChange = [this] { TickAll(true); };
    package_.SelectNone->OnChange = [this] { TickAll(false); };
}

bool TSourceItemsView::Validate() {
    if (!SelectedItems().empty()) return true;
    package_.Form()->ShowMessage("Please select items.");
    package_.Items->SetFocus();
    return false;
}

void TSourceItemsView::FillItems(const std::vector<std::string>& names) {
    TGridControl& grid = *package_.Items;
    grid.SetRowCount(0);
    grid.SetRowCount(static_cast<int>(names.size()));
    for (int row = 0; row < grid.RowCount(); ++row) {
        grid.SetChecked(kInclude, row, true);
        grid.SetCell(kName, row, names[row]);
    }
}

void TSourceItemsView::MarkSelected(const std::vector<std::string>& names) {
    TGridControl& grid = *package_.Items;
    for (int row = 0; row < grid.RowCount(); ++row) {
        grid.SetChecked(kInclude, row, std::find(names.begin(), names.end(), grid.Cell(kName, row)) != names.end());
    }
}

std::vector<std::string> TSourceItemsView::SelectedItems() const {
    const TGridControl& grid = *package_.Items;
    std::vector<std::string> names;
    for (int row = 0; row < grid.RowCount(); ++row) {
        if (grid.Checked(kInclude, row)) names.push_back(grid.Cell(kName, row));
    }
    return names;
}

void TSourceItemsView::TickAll(bool ticked) {
    TGridControl& grid = *package_.Items;
    for (int row = 0; row < grid.RowCount(); ++row) grid.SetChecked(kInclude, row, ticked);
}

}  // namespace stilbrook
