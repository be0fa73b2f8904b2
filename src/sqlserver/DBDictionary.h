#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "sqlserver/ForeignKey.h"

namespace stilbrook {

class TDBHelper;
class TTableInfo;

/// The catalogue of the source database: schemas, tables, views and the
/// columns, keys, indexes and foreign keys of a table. Every list returned belongs to the
/// caller. `CurrentSchema` and `CurrentTable` are set by the source tree and
/// read by the pages that offer a first choice; the dictionary never uses
/// them itself.
class TDBDictionary : public TObject {
public:
    /// Adds the indexes of the table to `info` (`IndexColumns`, `IndexKinds`).
    virtual void GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info) {}
    /// The foreign keys around one table, each whole.
    struct TTableForeignKeys {
        std::vector<TForeignKey> Held;         ///< the table's own keys, which reference other tables
        std::vector<TForeignKey> Referencing;  ///< keys of other tables that reference this one
    };
    /// The table's foreign keys both ways, read in one catalogue statement;
    /// a key of a table to itself is in both lists. None where the source
    /// has no catalogue of them.
    virtual TTableForeignKeys GetForeignKeys(const std::string& schema, const std::string& table) { return {}; }
    /// Called after a table has been described; a dialect may add to it.
    virtual void AfterTableInfo(TTableInfo& info) {}
    virtual std::string NormalizeName(const std::string& name) const { return name; }
    virtual std::string GetConnectionName() const = 0;
    virtual std::vector<std::string> GetSchemas() = 0;
    virtual std::string GetDefaultSchema() const = 0;
    virtual std::vector<std::string> GetTables(const std::string& schema) = 0;
    virtual std::vector<std::string> GetViews(const std::string& schema) = 0;
    /// "name=type" entries in column order.
    virtual std::vector<std::string> GetFieldTypes(const std::string& schema,
                                                   const std::string& table) = 0;
    /// Columns, types, nullability, keys, identity, defaults and indexes.
    virtual std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema, const std::string& table);
    /// Columns that alone form a unique index.
    virtual std::vector<std::string> GetUniqueColumns(const std::string& schema, const std::string& table);
    /// The first column of a statement's result: its server type name, and
    /// the first row's value as text (none for NULL or no row).
    struct TFirstValue {
        std::string ServerType;
        std::optional<std::string> Value;
    };
    /// Runs `sql` and answers its first column; raises the server's error.
    virtual TFirstValue ReadFirstValue(const std::string& sql);
    /// Runs `sql` and answers the first column of every row, but for NULLs;
    /// raises the server's error.
    virtual std::vector<std::string> ReadFirstColumn(const std::string& sql);
    /// A result column by its name and server type name ("int", "timestamp").
    struct TColumnType {
        std::string Name;
        std::string ServerType;
    };
    /// Runs `sql` (best one that reads no row) and answers the columns of
    /// its result; raises the server's error.
    virtual std::vector<TColumnType> ReadColumnTypes(const std::string& sql);
    /// "drop table " + the qualified name.
    virtual std::string GetDropTableSql(const std::string& schema, const std::string& table) const;

    /// The dialect of the connection's provider.
    virtual const TDBHelper& Helper() const = 0;
    std::string GetQualifiedName(const std::string& schema, const std::string& table) const;
    /// "select * from " + the qualified name.
    std::string GetSelectAllSql(const std::string& schema, const std::string& table) const;

    const std::string& CurrentSchema() const { return currentSchema_; }
    void SetCurrentSchema(const std::string& schema) { currentSchema_ = schema; }
    const std::string& CurrentTable() const { return currentTable_; }
    void SetCurrentTable(const std::string& table) { currentTable_ = table; }

private:
    std::string currentSchema_;
    std::string currentTable_;
};

}  // namespace stilbrook
