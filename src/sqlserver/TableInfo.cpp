#include "sqlserver/TableInfo.h"

namespace stilbrook {

void TTableInfo::AddIndexColumn(const std::string& index, const std::string& column) {
    std::string columns = IndexColumns.Value(index);
    IndexColumns.SetValue(index, columns.empty() ? column : columns + "," + column);
}

std::vector<std::string> TTableInfo::UniqueColumns() const {
    std::vector<std::string> columns;
    for (const auto& [index, kind] : IndexKinds.Entries()) {
        std::string indexColumns = IndexColumns.Value(index);
        if (kind == kUnique && indexColumns.find(',') == std::string::npos) columns.push_back(indexColumns);
    }
    return columns;
}

}  // namespace stilbrook
