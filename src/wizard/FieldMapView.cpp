#include "wizard/FieldMapView.h"

#include "mongo/FieldPaths.h"

#include "wizard/FieldMapUIPackage.h"

namespace stilbrook {

TFieldMapView::TFieldMapView(TFieldMapUIPackage& package, const std::vector<std::string>& headers,
                             bool showFormats, bool showNullIf)
    : package_(package), showNullIf_(showNullIf) {
    TGridControl& grid = Grid();
    grid.SetColumns(headers);
    grid.SetColumnKind(kInclude, TGridControl::TColumnKind::Check);
    grid.SetColumnKind(kSource, TGridControl::TColumnKind::ReadOnly);
    grid.SetColumnKind(kDest, TGridControl::TColumnKind::EditableChoice);
    grid.SetColumnKind(kFormat, TGridControl::TColumnKind::EditableChoice);
    grid.SetColumnKind(kNullIf, TGridControl::TColumnKind::Text);
    grid.SetColumnVisible(kFormat, showFormats);
    grid.SetColumnVisible(kNullIf, showNullIf);
    grid.OnCellChange = [this](int column, int row) {
        if (column != kDest) return;
        // The cell shows the field as it will be stored ("a/b" is "a_b").
        const std::string typed = DestFieldText(row);
        const std::string stored = TFieldPaths::StoredName(typed);
        if (stored != typed) SetDestFieldText(row, stored);
        if (OnDestChosen) OnDestChosen(row);
    };
    grid.OnChange = [this] { DoChange(&Grid()); };
    package_.SelectAll->OnChange = [this] { TickAll(true); };
    package_.SelectNone->OnChange = [this] { TickAll(false); };
    if (package_.MapColumns != nullptr) {
        package_.MapColumns->OnChange = [this] { DoChange(package_.MapColumns); };
    }
}

TGridControl& TFieldMapView::Grid() const { return *package_.Fields; }

bool TFieldMapView::MapColumns() const {
    return package_.MapColumns == nullptr || package_.MapColumns->Checked();
}

void TFieldMapView::SetMapColumns(bool mapColumns) {
    if (package_.MapColumns != nullptr) package_.MapColumns->SetChecked(mapColumns);
}

void TFieldMapView::SetNote(const std::string& text) {
    if (package_.MapNote != nullptr) package_.MapNote->SetText(text);
}

void TFieldMapView::SetDestFields(const std::vector<std::string>& fields) {
    Grid().SetColumnItems(kDest, fields);
}

std::vector<std::string> TFieldMapView::DestFields() const { return Grid().ColumnItems(kDest); }

std::string TFieldMapView::DestFieldText(int row) const { return Grid().Cell(kDest, row); }

void TFieldMapView::SetDestFieldText(int row, const std::string& text) { Grid().SetCell(kDest, row, text); }

bool TFieldMapView::Validate() {
    if (!MapColumns()) return true;
    TGridControl& grid = Grid();
    std::vector<int> ticked;
    for (int row = 0; row < grid.RowCount(); ++row) {
        if (grid.Checked(kInclude, row)) ticked.push_back(row);
    }
    if (ticked.empty()) return Refuse("please select table fields.", -1);
    for (int row : ticked) {
        if (DestFieldText(row).empty()) return Refuse("please config field #" + std::to_string(row + 1), row);
    }
    for (std::size_t i = 0; i < ticked.size(); ++i) {
        for (std::size_t j = i + 1; j < ticked.size(); ++j) {
            if (DestFieldText(ticked[i]) == DestFieldText(ticked[j])) {
                return Refuse("field #" + std::to_string(ticked[j] + 1) + " should not same as field #" +
                                  std::to_string(ticked[i] + 1) + " please change it.",
                              ticked[j]);
            }
        }
    }
    // Names that differ as typed may still land in one place once stored.
    std::vector<std::string> fields;
    std::vector<int> numbers;
    for (int row : ticked) {
        fields.push_back(DestFieldText(row));
        numbers.push_back(row + 1);
    }
    TFieldPaths::TProblem problem = TFieldPaths::FindProblem(fields, numbers);
    if (!problem.Text.empty()) return Refuse(problem.Text + ", please change it.", ticked[problem.Field]);
    return true;
}

void TFieldMapView::TickAll(bool ticked) {
    TGridControl& grid = Grid();
    for (int row = 0; row < grid.RowCount(); ++row) grid.SetChecked(kInclude, row, ticked);
    DoChange(&grid);
}

bool TFieldMapView::Refuse(const std::string& message, int row) {
    package_.Form()->ShowMessage(message);
    Grid().SetFocus();
    if (row >= 0) Grid().SelectRow(row);
    return false;
}

}  // namespace stilbrook
