#pragma once

#include <functional>
#include <string>
#include <vector>

#include "controls/Control.h"

namespace stilbrook {

/// A grid of text cells under a header row; a column may hold check boxes
/// or choose its cells' text from a list. Rows and columns count from 0,
/// the header not included. `OnChange` fires for the user's edits of any
/// cell, `OnCellChange` names the cell.
class TGridControl : public TControl {
public:
    enum class TColumnKind { Text, Check, ReadOnly, Choice, EditableChoice };

    /// The user edited a cell (ticked a check, chose or typed a text).
    std::function<void(int column, int row)> OnCellChange;
    /// The user clicked a cell (or its button).
    std::function<void(int column, int row)> OnCellClick;

    virtual void SetColumns(const std::vector<std::string>& headers) = 0;
    virtual int ColumnCount() const = 0;
    virtual void SetColumnKind(int column, TColumnKind kind) = 0;
    /// The items a Choice or EditableChoice column offers.
    virtual void SetColumnItems(int column, const std::vector<std::string>& items) = 0;
    virtual std::vector<std::string> ColumnItems(int column) const = 0;
    virtual void SetColumnVisible(int column, bool visible) = 0;
    virtual int ColumnWidth(int column) const = 0;
    virtual void SetColumnWidth(int column, int pixels) = 0;
    /// The pixels a cell of this grid needs to show the text whole.
    virtual int TextWidth(const std::string& text) const = 0;

    virtual int RowCount() const = 0;
    virtual void SetRowCount(int rows) = 0;
    virtual std::string Cell(int column, int row) const = 0;
    virtual void SetCell(int column, int row, const std::string& text) = 0;
    virtual bool Checked(int column, int row) const = 0;
    virtual void SetChecked(int column, int row, bool checked) = 0;
    /// Makes the row current and scrolls to it.
    virtual void SelectRow(int row) = 0;
    virtual int CurrentRow() const = 0;

    void UserEditedCell(int column, int row) {
        if (OnCellChange) OnCellChange(column, row);
        UserChanged();
    }
    void UserClickedCell(int column, int row) {
        if (OnCellClick) OnCellClick(column, row);
    }
};

}  // namespace stilbrook
