#pragma once

#include <string>

namespace stilbrook {

class TTableCreator;
class TTableDesign;

/// The first thing wrong with a design, and where the dialog puts the
/// user to mend it.
struct TDesignProblem {
    /// The control (or grid cell) to focus.
    enum class TPlace { None, TableName, ColumnsPage, FieldName, DataType, IndexName, IndexColumns };

    std::string Message;
    TPlace Place = TPlace::None;
    /// Zero-based grid row for the cell places.
    int Row = -1;
    /// The row's Primary Key is to be unticked (a type that cannot be a key).
    bool UntickPrimaryKey = false;

    bool Ok() const { return Message.empty(); }
};

/// The checks a design passes before the table creator gets it, in their
/// fixed order: the table name, that there are columns, each column row in
/// turn (name, the creator's name rules, type, a key on a type that cannot
/// be one, a name an earlier row has), then each index row in turn. Rows
/// are reported counting from 1; names compare ignoring case, as the
/// server compares them.
class TTableDesignCheck {
public:
    explicit TTableDesignCheck(const TTableCreator& creator) : creator_(creator) {}

    TDesignProblem Check(const TTableDesign& design) const;
    /// Whether the creator lets a column of `type` be part of the key.
    bool AllowsKey(const std::string& type) const;

private:
    TDesignProblem CheckColumns(const TTableDesign& design) const;
    TDesignProblem CheckIndexes(const TTableDesign& design) const;

    const TTableCreator& creator_;
};

}  // namespace stilbrook
