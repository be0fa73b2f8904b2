#pragma once

#include <QTableView>

#include "ui/query/DBGridSelectOptions.h"

namespace stilbrook {

/// A result grid that remembers how the user picked what he sees:
/// a click on a column title picks the column (shown blue), on a row
/// number the row (whole-row selection), on a cell the cell, on the
/// top-left corner everything (every column blue). The row-number column
/// starts 30 pixels wide and widens, never narrows, to fit the largest
/// record number shown, measured in the header's own font and style.
class TPanDBGrid : public QTableView {
public:
    static constexpr int kRowNumberWidth = 30;

    explicit TPanDBGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    /// The row-number column's width for the record numbers shown.
    int RowNumberWidth() const;

    const TDBGridSelectOptions& SelectOptions() const { return options_; }
    /// Forgets the pick, as after a new result.
    void ClearSelectOptions();
    /// Ends an edit in progress in a cell, keeping or dropping its text.
    void CommitEdit();
    void CancelEdit();
    /// Whether the column shows blue (picked alone, or everything picked).
    bool IsBlueColumn(int column) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void WidenRowNumbers();
    void Pick(TDBGridSelectOptions::TMode mode, int column, int recNo);

    TDBGridSelectOptions options_;
};

}  // namespace stilbrook
