#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Database.h"

namespace stilbrook::tds {

/// The catalog views (sys.*, INFORMATION_SCHEMA.*, sysdatabases) as tables
/// in the connection's in-memory main database, rebuilt from the attached
/// schema files before a statement that reads them.
class Catalog {
public:
    explicit Catalog(Database& db) : db_(db) {}

    void Refresh();

    /// Stable ids derived from names, so OBJECT_ID() and the views agree
    /// across sessions without shared state.
    static int64_t ObjectId(const std::string& database, const std::string& schema, const std::string& name);
    int64_t SchemaId(const std::string& schema) const;
    /// "dbo.Orders", "[dbo].[Orders]", "Orders" -> id, when the table or view exists.
    std::optional<int64_t> ResolveObject(const std::string& qualifiedName) const;
    std::optional<std::string> SchemaName(int64_t id) const;
    /// A table's, view's or foreign key's name.
    std::optional<std::string> ObjectName(int64_t id) const;
    /// COL_NAME(object_id, column_id).
    std::optional<std::string> ColumnName(int64_t objectId, int64_t columnId) const;

private:
    std::string Signature() const;
    void CreateTables();
    void FillStatic();
    void FillSchema(const std::string& schema);
    void FillTable(const std::string& schema, const std::string& table, bool view, int64_t schemaId);
    void FillColumns(const std::string& schema, const std::string& table, int64_t objectId);
    void FillIndexes(const std::string& schema, const std::string& table, int64_t objectId);
    void FillForeignKeys(const std::string& schema);

    Database& db_;
    bool created_ = false;
    std::string signature_;  // of the schemas the tables were last built from
};

}  // namespace stilbrook::tds
