#include "engine/GridBatchOutputer.h"

#include "engine/BatchGrid.h"
#include "platform/TextUtil.h"

namespace stilbrook {

TGridBatchOutputer::TGridBatchOutputer(TBatchGrid& grid, int sourceColumn, int statusColumn,
                                       int rowsColumn, int destColumn)
    : grid_(grid),
      sourceColumn_(sourceColumn),
      statusColumn_(statusColumn),
      rowsColumn_(rowsColumn),
      destColumn_(destColumn) {}

void TGridBatchOutputer::SetSourceName(const std::string& name) {
    sourceName_ = name;
    row_ = -1;
    for (int row = 0; row < grid_.RowCount() && row_ < 0; ++row) {
        if (grid_.CellText(sourceColumn_, row) == name) row_ = row;
    }
    for (int row = 0; row < grid_.RowCount() && row_ < 0; ++row) {
        if (SameText(grid_.CellText(sourceColumn_, row), name)) row_ = row;
    }
}

void TGridBatchOutputer::SetItemStatus(const std::string& status) {
    if (row_ >= 0) grid_.SetCellText(statusColumn_, row_, status);
}

void TGridBatchOutputer::SetItemRows(std::int64_t count) {
    if (row_ >= 0) grid_.SetCellText(rowsColumn_, row_, std::to_string(count));
}

void TGridBatchOutputer::SetDestName(const std::string& name) {
    if (row_ < 0 || destColumn_ < 0) return;
    if (grid_.IsListColumn(destColumn_)) grid_.AddListItem(destColumn_, name);
    grid_.SetCellText(destColumn_, row_, name);
}

void TGridBatchOutputer::BeginBatch() {
    for (int row = 0; row < grid_.RowCount(); ++row) {
        grid_.SetCellText(statusColumn_, row, "");
        grid_.SetCellText(rowsColumn_, row, "");
    }
}

TGridBatchOutputer::Rgb TGridBatchOutputer::StatusColor(const std::string& status) {
    if (status == "Failed") return {255, 0, 0};
    if (status == "Partly") return {128, 0, 128};
    if (status == "Success") return {0, 128, 0};
    return {128, 128, 0};
}

}  // namespace stilbrook
