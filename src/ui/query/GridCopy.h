#pragma once

#include <QString>

namespace stilbrook {

class TPanDBGrid;
class TQueryResultModel;

/// What Copy puts on the clipboard from a result grid, by how the user
/// last picked (see TPanDBGrid): a column gives its title and every value,
/// each line ended by CR LF; a row the current row's values joined by tabs;
/// everything the titles and every row, tab-separated, each line ended by
/// CR LF; a cell the picked column's value in the current row. NULL copies
/// as nothing. Column and "everything" read the rest of the result first.
class TGridCopy {
public:
    /// Empty when nothing is picked or there are no rows.
    static QString Text(const TPanDBGrid& grid, TQueryResultModel& model);
};

}  // namespace stilbrook
