#pragma once

#include <QString>

class QTableView;

namespace stilbrook {

class TQueryResultModel;

/// What Copy puts on the clipboard from a result grid, by what the user
/// selected: a whole column gives its title and every value, each line
/// ended by CR LF; a whole row its values joined by tabs; everything the
/// titles and every row, tab-separated, each line ended by CR LF; a single
/// cell its value. NULL copies as nothing. Column and "everything" read the
/// rest of the result first.
class TGridCopy {
public:
    /// Empty when nothing is selected.
    static QString Text(const QTableView& grid, TQueryResultModel& model);
};

}  // namespace stilbrook
