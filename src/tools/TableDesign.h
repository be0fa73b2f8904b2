#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace stilbrook {

class TTableCreator;
class TTableInfo;

/// One row of the create-table dialog's column grid.
struct TTableDesignColumn {
    std::string Name;
    std::string Type;
    std::string Default;
    bool NotNull = false;
    bool PrimaryKey = false;
    bool AutoIncrement = false;
    /// The type the column came with; "Auto Detect" gives it back.
    std::string DetectedType;

    bool operator==(const TTableDesignColumn&) const = default;
};

/// One row of the dialog's index grid; `Columns` as typed ("a,b").
struct TTableDesignIndex {
    std::string Name;
    std::string Columns;
    std::string Kind;

    bool operator==(const TTableDesignIndex&) const = default;
};

/// A table as the create-table dialog shows it: what its grids hold, row
/// for row, before anything is checked. It turns into the `TTableInfo` the
/// table creator builds its statements from, and is made from a column list
/// (a new table) or from a table the catalogue describes (the viewer).
class TTableDesign {
public:
    /// The first item of the field-type mode list: every column keeps the
    /// type it was shown with.
    static constexpr const char* kAutoDetect = "Auto Detect";

    std::string Schema;
    std::string TableName;
    std::vector<TTableDesignColumn> Columns;
    std::vector<TTableDesignIndex> Indexes;

    /// One row per name=type pair: the creator's form of the name, made
    /// unique among the rows; the type, or the creator's default type.
    static TTableDesign FromColumns(const TTableCreator& creator,
                                    const std::vector<std::pair<std::string, std::string>>& columns);
    /// The rows of an existing table: names as above, with its stored
    /// defaults, flags and indexes.
    static TTableDesign FromTableInfo(const TTableCreator& creator, const TTableInfo& info);

    /// The design for the creator: texts trimmed, columns in row order,
    /// flags as "-1"/"0".
    std::unique_ptr<TTableInfo> ToTableInfo() const;

    /// The column type a field-type mode stands for: the creator's own
    /// spelling of a type it offers, else the offered type the mode names
    /// last ("[n]text, [n]varchar(max)" -> "nvarchar(MAX)"); empty for
    /// "Auto Detect".
    static std::string ModeType(const TTableCreator& creator, const std::string& mode);
    /// Every row to the mode's type, or back to its detected type.
    void ApplyTypeMode(const TTableCreator& creator, const std::string& mode);
};

}  // namespace stilbrook
