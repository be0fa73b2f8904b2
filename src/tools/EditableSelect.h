#pragma once

#include <optional>
#include <string>

namespace stilbrook {

/// Recognises a select whose rows can be written back: one table, plain
/// column names (or *), no join, grouping, set operation, subquery,
/// expression, alias of a column or comment. Anything it is unsure of is
/// not editable; the grid then stays read-only.
class TEditableSelect {
public:
    /// The table a select reads, its names without brackets; the schema is
    /// empty when the select does not name one.
    struct TTable {
        std::string Schema;
        std::string Name;
        bool operator==(const TTable&) const = default;
    };

    static std::optional<TTable> Table(const std::string& sql);
};

}  // namespace stilbrook
