#pragma once

#include <cstdint>
#include <string>

#include "engine/BatchOutputer.h"

namespace stilbrook {

class TBatchGrid;

/// Writes each item's status, rows and destination into the row of the item
/// grid whose source cell names the item.
class TGridBatchOutputer : public TBatchOutputer {
public:
    /// A colour of a status cell.
    struct Rgb {
        int Red;
        int Green;
        int Blue;
        bool operator==(const Rgb&) const = default;
    };

    TGridBatchOutputer(TBatchGrid& grid, int sourceColumn, int statusColumn, int rowsColumn,
                       int destColumn);

    /// Finds the row: the first whose source cell equals the name, else the
    /// first that equals it ignoring case; none leaves the grid unchanged.
    void SetSourceName(const std::string& name) override;
    void SetItemStatus(const std::string& status) override;
    void SetItemRows(std::int64_t count) override;
    void SetDestName(const std::string& name) override;
    /// Empties the status and rows cells of every row.
    void BeginBatch() override;
    void SetItemCount(std::int64_t) override {}
    void SetTotalRecords(std::int64_t) override {}
    void ShowMessage(const std::string&) override {}

    int Row() const { return row_; }
    /// "Failed" red, "Partly" purple, "Success" green, anything else olive.
    static Rgb StatusColor(const std::string& status);

private:
    TBatchGrid& grid_;
    std::string sourceName_;
    int row_ = -1;
    int sourceColumn_;
    int statusColumn_;
    int rowsColumn_;
    int destColumn_;
};

}  // namespace stilbrook
