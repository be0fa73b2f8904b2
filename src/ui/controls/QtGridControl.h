#pragma once

#include <QTableWidget>

#include <map>

#include "ui/controls/QtControl.h"
#include "controls/GridControl.h"

namespace stilbrook {

/// A QTableWidget: text cells under a header, check-box columns, and
/// columns whose cells choose their text from a list (typed or not). Only
/// the user's edits raise changes.
class TQtGridControl : public TQtControlOf<TGridControl, QTableWidget> {
public:
    explicit TQtGridControl(QTableWidget* table);

    void SetColumns(const std::vector<std::string>& headers) override;
    int ColumnCount() const override { return Widget()->columnCount(); }
    void SetColumnKind(int column, TColumnKind kind) override;
    void SetColumnItems(int column, const std::vector<std::string>& items) override;
    std::vector<std::string> ColumnItems(int column) const override;
    void SetColumnVisible(int column, bool visible) override { Widget()->setColumnHidden(column, !visible); }
    int ColumnWidth(int column) const override { return Widget()->columnWidth(column); }
    void SetColumnWidth(int column, int pixels) override { Widget()->setColumnWidth(column, pixels); }
    int TextWidth(const std::string& text) const override;

    int RowCount() const override { return Widget()->rowCount(); }
    void SetRowCount(int rows) override;
    std::string Cell(int column, int row) const override;
    void SetCell(int column, int row, const std::string& text) override;
    bool Checked(int column, int row) const override;
    void SetChecked(int column, int row, bool checked) override;
    void SelectRow(int row) override;
    int CurrentRow() const override { return Widget()->currentRow(); }

    TColumnKind KindOf(int column) const;

private:
    /// The cell's item, made with the column's flags when missing.
    QTableWidgetItem& Item(int column, int row);
    void ItemChanged(QTableWidgetItem* item);

    std::map<int, TColumnKind> kinds_;
    std::map<int, std::vector<std::string>> items_;
    bool setting_ = false;
};

}  // namespace stilbrook
