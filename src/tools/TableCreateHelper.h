#pragma once

#include <string>
#include <utility>
#include <vector>

namespace stilbrook {

/// What a new table starts with in the create-table dialog: a table name
/// and name=type columns. From the source tree both are empty; a caller
/// that knows a table to copy fills them.
class TTableCreateHelper {
public:
    std::string TableName;
    std::vector<std::pair<std::string, std::string>> Columns;
};

}  // namespace stilbrook
