#pragma once

#include <QTableView>

#include "ui/query/DBGridSelectOptions.h"

namespace stilbrook {

/// A result grid that remembers how the user picked what he sees:
/// a click on a column title picks the column (shown blue), on a row
/// number the row (whole-row selection), on a cell the cell, on the
/// top-left corner everything (every column blue).
class TPanDBGrid : public QTableView {
public:
    static constexpr int kRowNumberWidth = 30;

    explicit TPanDBGrid(QWidget* parent = nullptr);

    const TDBGridSelectOptions& SelectOptions() const { return options_; }
    /// Forgets the pick, as after a new result.
    void ClearSelectOptions();
    /// Ends an edit in progress in a cell, keeping or dropping its text.
    void CommitEdit();
    void CancelEdit();
    /// Whether the column shows blue (picked alone, or everything picked).
    bool IsBlueColumn(int column) const;

private:
    void Pick(TDBGridSelectOptions::TMode mode, int column, int recNo);

    TDBGridSelectOptions options_;
};

}  // namespace stilbrook
