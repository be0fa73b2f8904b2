#pragma once

#include <string>
#include <vector>

#include "Database.h"

namespace stilbrook::tds {

/// A table's indexes as SQL Server describes them (sys.indexes and
/// sys.index_columns), rebuilt from SQLite's index lists plus the names,
/// clustering and included columns kept in the schema's __tds_index table.
class IndexReflection {
public:
    struct Column {
        int columnId = 0;
        bool descending = false;
        bool included = false;
    };
    struct Index {
        std::string name;  // empty for the heap entry
        int indexId = 0;
        int type = 2;      // 0 heap, 1 clustered, 2 nonclustered
        bool unique = false;
        bool primaryKey = false;
        bool uniqueConstraint = false;
        std::vector<Column> columns;
    };

    static std::vector<Index> Describe(const Database& db, const std::string& schema, const std::string& table);
};

}  // namespace stilbrook::tds
