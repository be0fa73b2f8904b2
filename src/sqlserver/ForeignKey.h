#pragma once

#include <string>
#include <vector>

namespace stilbrook {

/// One foreign key of the source catalogue. The referencing table holds it;
/// `Columns` are in the constraint's order and pair, position by position,
/// with `ReferencedColumns` of the referenced table.
struct TForeignKey {
    std::string Name;
    std::string Schema;  ///< of the referencing table, which the key belongs to
    std::string Table;
    std::vector<std::string> Columns;
    std::string ReferencedSchema;
    std::string ReferencedTable;
    std::vector<std::string> ReferencedColumns;
};

}  // namespace stilbrook
