#include "wizard/TableItemMapSourceColumnController.h"

#include <algorithm>

#include "session/TableItemMapSourceColumnOptions.h"
#include "wizard/ItemMapColumns.h"
#include "wizard/ItemMapUIPackage.h"

namespace stilbrook {

using C = TItemMapColumns;

TGridControl& TTableItemMapSourceColumnController::Grid() const {
    return *PackageAs<TItemMapUIPackage>("TItemMapUIPackage").Items;
}

void TTableItemMapSourceColumnController::CreateView() {
    TItemMapUIPackage& package = PackageAs<TItemMapUIPackage>("TItemMapUIPackage");
    TGridControl& grid = *package.Items;
    grid.SetColumns({"Include", "Source Item", "Destination Item", "Fields", "Result", "Rows"});
    grid.SetColumnKind(C::kInclude, TGridControl::TColumnKind::Check);
    grid.SetColumnKind(C::kSourceItem, TGridControl::TColumnKind::ReadOnly);
    // A typed name is a new collection of that name, never a listed one like it.
    grid.SetColumnKind(C::kDestItem, TGridControl::TColumnKind::EditableChoice);
    grid.SetColumnKind(C::kFields, TGridControl::TColumnKind::ReadOnly);
    grid.SetColumnKind(C::kResult, TGridControl::TColumnKind::ReadOnly);
    grid.SetColumnKind(C::kRows, TGridControl::TColumnKind::ReadOnly);
    // The tables were chosen on the first page.
    grid.SetColumnVisible(C::kInclude, false);
    grid.SetColumnVisible(C::kResult, false);
    grid.SetColumnVisible(C::kRows, false);
    package.SelectAll->SetVisible(false);
    package.SelectNone->SetVisible(false);
}

void TTableItemMapSourceColumnController::FillRows(const std::vector<std::string>& names) {
    TGridControl& grid = Grid();
    grid.SetRowCount(0);
    grid.SetRowCount(static_cast<int>(names.size()));
    for (int row = 0; row < grid.RowCount(); ++row) {
        grid.SetChecked(C::kInclude, row, true);
        grid.SetCell(C::kSourceItem, row, names[row]);
        grid.SetCell(C::kFields, row, "Edit…");
    }
}

std::vector<std::string> TTableItemMapSourceColumnController::SelectedNames() const {
    std::vector<std::string> names;
    for (int row = 0; row < Grid().RowCount(); ++row) {
        if (Grid().Checked(C::kInclude, row)) names.push_back(Grid().Cell(C::kSourceItem, row));
    }
    return names;
}

void TTableItemMapSourceColumnController::SaveOptions() {
    OptionsAs<TTableItemMapSourceColumnOptions>("TTableItemMapSourceColumnOptions").IncludeAllSourceItems =
        static_cast<int>(SelectedNames().size()) == Grid().RowCount();
}

void TTableItemMapSourceColumnController::LoadOptions() {
    auto& options = OptionsAs<TTableItemMapSourceColumnOptions>("TTableItemMapSourceColumnOptions");
    if (Grid().RowCount() == 0 && ChosenTables) FillRows(ChosenTables());
    TGridControl& grid = Grid();
    for (int row = 0; row < grid.RowCount(); ++row) {
        const std::string name = grid.Cell(C::kSourceItem, row);
        const bool included =
            options.IncludeAllSourceItems ||
            (Items != nullptr && std::any_of(Items->begin(), Items->end(), [&](const TItemMapItem& item) {
                 return item.Selected && item.SourceName == name;
             }));
        grid.SetChecked(C::kInclude, row, included);
    }
}

}  // namespace stilbrook
