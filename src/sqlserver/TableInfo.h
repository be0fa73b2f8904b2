#pragma once

#include <string>
#include <vector>

#include "platform/Object.h"
#include "sqlserver/NameValueList.h"

namespace stilbrook {

/// A table as the catalogue describes it (or as the create-table dialog
/// designs it): its columns with their type texts, nullability, key,
/// identity and default values, and its indexes.
class TTableInfo : public TObject {
public:
    static constexpr const char* kMarked = "-1";
    static constexpr const char* kUnique = "UNIQUE";
    static constexpr const char* kNonUnique = "NON_UNIQUE";

    std::string SchemaName;
    std::string TableName;
    /// Column names in the server's order.
    std::vector<std::string> Columns;
    TNameValueList ColumnTypes;     ///< name=type text
    TNameValueList ColumnRequired;  ///< name=-1 for NOT NULL, name=0 otherwise
    TNameValueList PrimaryKey;      ///< name=-1 per key column
    /// The primary key is the clustered index: reading in its order costs
    /// the server no sort.
    bool PrimaryKeyClustered = false;
    TNameValueList Identity;        ///< name=-1 per identity column
    TNameValueList Defaults;        ///< name=default text as stored
    TNameValueList IndexColumns;    ///< index=columns joined by "," in key order
    TNameValueList IndexKinds;      ///< index="UNIQUE" or "NON_UNIQUE"

    /// Appends `column` to the column list of `index`.
    void AddIndexColumn(const std::string& index, const std::string& column);
    /// Columns that alone form a unique index.
    std::vector<std::string> UniqueColumns() const;
};

}  // namespace stilbrook
