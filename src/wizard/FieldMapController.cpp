#include "wizard/FieldMapController.h"

#include <algorithm>

#include "mongo/FieldPaths.h"
#include "platform/TextUtil.h"
#include "base/BoolText.h"
#include "session/DestOptions.h"
#include "session/MongoCollectionDestOptions.h"
#include "session/SourceOptions.h"
#include "wizard/FieldMapView.h"
#include "controls/GridControl.h"

namespace stilbrook {
namespace {

constexpr int kInclude = TFieldMapView::kInclude;
constexpr int kSource = TFieldMapView::kSource;
constexpr int kFormat = TFieldMapView::kFormat;
constexpr int kNullIf = TFieldMapView::kNullIf;

std::string ValueOf(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& key) {
    for (const auto& [name, value] : pairs) {
        if (name == key) return value;
    }
    return {};
}

}  // namespace

TFieldMapView& TFieldMapController::MapView() const { return static_cast<TFieldMapView&>(*View()); }

void TFieldMapController::ResetRows() {
    TGridControl& grid = MapView().Grid();
    grid.SetRowCount(0);
    grid.SetRowCount(static_cast<int>(Source().AllColumns.size()));
    for (int row = 0; row < grid.RowCount(); ++row) {
        grid.SetChecked(kInclude, row, true);
        grid.SetCell(kSource, row, Source().AllColumns[row]);
        MapView().SetDestFieldText(row, "");
        grid.SetCell(kNullIf, row, "NULL");
    }
}

void TFieldMapController::ResetDestFields() {
    std::vector<std::string> fields;
    if (auto* collection = dynamic_cast<TMongoCollectionDestOptions*>(dest_)) {
        for (const std::string& field : collection->CollectionFields) {
            if (field != "_id") fields.push_back(field);
        }
    }
    MapView().SetDestFields(fields);
}

void TFieldMapController::SourceChanged() {
    const bool dropsEdits = HasEdits();
    ResetRows();
    AutoMap();
    MapView().SetNote(dropsEdits ? "The source changed: the columns map was made anew from its columns." : "");
    ViewChanged(nullptr);
}

void TFieldMapController::CollectionChanged() {
    if (MapView().Grid().RowCount() == 0) {
        DestChanged();
        return;
    }
    ResetDestFields();
    ViewChanged(nullptr);
}

bool TFieldMapController::HasEdits() const {
    TGridControl& grid = MapView().Grid();
    for (int row = 0; row < grid.RowCount(); ++row) {
        if (!grid.Checked(kInclude, row)) return true;
        if (MapView().DestFieldText(row) != TFieldPaths::StoredName(Trim(grid.Cell(kSource, row)))) return true;
    }
    return false;
}

void TFieldMapController::DestChanged() {
    ResetRows();
    ResetDestFields();
    AutoMap();
    ViewChanged(nullptr);
}

void TFieldMapController::AutoMap() {
    TGridControl& grid = MapView().Grid();
    const int rows = grid.RowCount();
    if (rows == 0 || static_cast<int>(Source().AllColumns.size()) < rows) return;
    const std::vector<std::string> fields = MapView().DestFields();
    for (int row = 0; row < rows; ++row) {
        grid.SetCell(kFormat, row, "");
        MapView().SetDestFieldText(row, Trim(grid.Cell(kSource, row)));
        grid.SetCell(kNullIf, row, "NULL");
        if (MapView().DestFieldText(row).empty() && static_cast<int>(fields.size()) == rows) {
            MapView().SetDestFieldText(row, fields[row]);
        }
        if (!MapView().DestFieldText(row).empty()) {
            grid.SetCell(kFormat, row, DateFormatFor(MapView().DestFieldText(row), row));
        }
    }
}

void TFieldMapController::DestChosen(int row) {
    MapView().Grid().SetCell(kFormat, row, DateFormatFor(MapView().DestFieldText(row), row));
}

std::string TFieldMapController::MapText() const {
    TGridControl& grid = MapView().Grid();
    std::vector<std::string> entries;
    for (int row = 0; row < grid.RowCount(); ++row) {
        entries.push_back(std::string(grid.Checked(kInclude, row) ? "1" : "0") + ";" + grid.Cell(kSource, row) +
                          ";" + MapView().DestFieldText(row) + ";" + grid.Cell(kFormat, row) + ";" +
                          (MapView().IsKey(row) ? "1" : "0"));
    }
    return Join(entries, "|");
}

void TFieldMapController::LoadMapText(const std::string& text) {
    ResetRows();
    ResetDestFields();
    TGridControl& grid = MapView().Grid();
    const std::vector<std::string> entries = text.empty() ? std::vector<std::string>() : Split(text, '|');
    grid.SetRowCount(static_cast<int>(entries.size()));
    for (int row = 0; row < grid.RowCount(); ++row) {
        const std::vector<std::string> parts = Split(entries[row], ';');
        auto part = [&parts](std::size_t i) { return i < parts.size() ? parts[i] : std::string(); };
        bool included = false;
        // Maps stored by a run write the flag as "-1".
        grid.SetChecked(kInclude, row, TBoolText::TryParse(part(0), included) && included);
        MapView().SetDestFieldText(row, part(2));
        grid.SetCell(kSource, row, part(1));
        grid.SetCell(kFormat, row, part(3));
        MapView().SetKey(row, part(4) == "1");
    }
}

void TFieldMapController::SaveOptions() {
    Source().MapColumns = MapView().MapColumns();
    if (!Source().MapColumns) return;
    Source().SelectedIndexes.clear();
    Source().SelectedNames.clear();
    Dest().ClearFields();
    TGridControl& grid = MapView().Grid();
    for (int row = 0; row < grid.RowCount(); ++row) {
        if (!grid.Checked(kInclude, row)) continue;
        const std::string column = grid.Cell(kSource, row);
        Source().SelectedIndexes.push_back(std::to_string(Source().IndexOfColumn(column)));
        Source().SelectedNames.push_back(column);
        // A hidden NULLIF column keeps its default, which the session file
        // does not hold: storing it would make every saved session differ
        // from its file.
        const std::string nullIf = MapView().ShowsNullIf() ? grid.Cell(kNullIf, row) : std::string();
        Dest().AddItem({MapView().DestFieldText(row), grid.Cell(kFormat, row), nullIf, MapView().IsKey(row)});
    }
}

void TFieldMapController::LoadOptions() {
    MapView().SetMapColumns(Source().MapColumns);
    if (!Source().MapColumns) return;
    ResetRows();
    ResetDestFields();
    TGridControl& grid = MapView().Grid();
    const std::vector<std::string>& selected = Source().SelectedNames;
    for (int row = 0; row < grid.RowCount(); ++row) {
        const std::string column = grid.Cell(kSource, row);
        const auto found = std::find(selected.begin(), selected.end(), column);
        if (!selected.empty() && found == selected.end()) {
            grid.SetChecked(kInclude, row, false);
            MapView().SetDestFieldText(row, "");
            continue;
        }
        grid.SetChecked(kInclude, row, true);
        LoadSelectedRow(row, selected.empty() ? row : static_cast<int>(found - selected.begin()));
    }
}

void TFieldMapController::LoadSelectedRow(int row, int position) {
    const std::vector<std::string>& fields = Dest().FieldNames;
    if (position >= static_cast<int>(fields.size())) return;
    const std::string& field = fields[position];
    TGridControl& grid = MapView().Grid();
    MapView().SetDestFieldText(row, field);
    grid.SetCell(kFormat, row, ValueOf(Dest().DateFormats, field));
    grid.SetCell(kNullIf, row, ValueOf(Dest().FieldTexts, field));
    MapView().SetKey(row, std::find(Dest().KeyFields.begin(), Dest().KeyFields.end(), field) !=
                              Dest().KeyFields.end());
}

}  // namespace stilbrook
