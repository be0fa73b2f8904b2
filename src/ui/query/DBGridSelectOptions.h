#pragma once

namespace stilbrook {

/// What the user last picked in a result grid, which decides what Copy
/// takes: a column (by its title), a row (by its number), a cell, or all
/// (the top-left corner). Column and record are -1 when not set.
class TDBGridSelectOptions {
public:
    enum class TMode { None, Column, Row, Cell, All };

    TMode Mode = TMode::None;
    int Column = -1;
    int RecNo = -1;

    void Set(TMode mode, int column, int recNo) {
        Mode = mode;
        Column = column;
        RecNo = recNo;
    }
    void Clear() { Set(TMode::None, -1, -1); }
};

}  // namespace stilbrook
