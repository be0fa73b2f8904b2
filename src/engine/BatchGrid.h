#pragma once

#include <string>

namespace stilbrook {

/// The item grid of the execute page as the grid batch outputer sees it.
class TBatchGrid {
public:
    virtual ~TBatchGrid() = default;

    virtual int RowCount() const = 0;
    virtual std::string CellText(int column, int row) const = 0;
    virtual void SetCellText(int column, int row, const std::string& text) = 0;
    /// A drop-down column whose cells choose from a list of items.
    virtual bool IsListColumn(int column) const = 0;
    /// Adds the item to the list of a list column unless it is there.
    virtual void AddListItem(int column, const std::string& item) = 0;
};

}  // namespace stilbrook
