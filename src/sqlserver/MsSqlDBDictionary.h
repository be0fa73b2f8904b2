#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sqlserver/UniDBDictionary.h"

namespace stilbrook {

/// The SQL Server catalogue: schemas other than the fixed "db_..." roles,
/// field types with the type-text rule, table descriptions from the
/// INFORMATION_SCHEMA and sys catalogue views (keys, indexes, identity) and
/// foreign keys from sys.foreign_keys.
class TMsSqlDBDictionary : public TUniDBDictionary {
public:
    /// The display name of the connection (user@server:port:database).
    std::string GetConnectionName() const override;
    std::vector<std::string> GetSchemas() override;
    std::string GetDefaultSchema() const override { return "dbo"; }
    std::vector<std::string> GetFieldTypes(const std::string& schema, const std::string& table) override;
    /// Servers that name themselves 2000 get the generic description.
    std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema, const std::string& table) override;
    TTableForeignKeys GetForeignKeys(const std::string& schema, const std::string& table) override;

private:
    std::string ColumnsWhere(const std::string& schema, const std::string& table) const;
    std::string ObjectWhere(const std::string& schema, const std::string& table) const;
    void ReadColumns(TTableInfo& info);
    void ReadKeysAndIndexes(TTableInfo& info);
    void ReadIdentity(TTableInfo& info);
    std::string ForeignKeysSql(const std::string& schema, const std::string& table) const;
};

}  // namespace stilbrook
