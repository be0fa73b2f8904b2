#include "ForeignKeyStore.h"

#include <algorithm>

#include "IndexReflection.h"
#include "SqlError.h"
#include "SqlToken.h"

namespace stilbrook::tds {

namespace {

std::string Text(sqlite3_stmt* s, int col) {
    auto p = sqlite3_column_text(s, col);
    return p ? reinterpret_cast<const char*>(p) : "";
}

std::string Table(const std::string& schema) {
    return SqlToken::Quote(schema) + "." + Database::kForeignKeyTable;
}

// The column as its table declares it, or "" when the table has none of that name.
std::string Declared(const std::vector<std::string>& columns, const std::string& name) {
    for (const auto& c : columns)
        if (SqlToken::EqualsIgnoreCase(c, name)) return c;
    return {};
}

std::vector<std::string> LowerSorted(std::vector<std::string> names) {
    for (auto& n : names) n = SqlToken::Lower(n);
    std::sort(names.begin(), names.end());
    return names;
}

// SQL Server accepts a key whose columns are those of a primary key or a
// unique index, in any order.
bool MatchesAKey(const ForeignKeyStore::TableShape& shape, const std::vector<std::string>& columns) {
    auto wanted = LowerSorted(columns);
    for (const auto& key : shape.uniqueKeys)
        if (LowerSorted(key) == wanted) return true;
    return false;
}

}  // namespace

ForeignKeyStore::TableShape ForeignKeyStore::TableShape::Of(const Database& db, const std::string& schema,
                                                            const std::string& table) {
    TableShape shape;
    if (db.FindSchema(schema).empty()) return shape;
    Statement named = db.Prepare("SELECT name FROM " + SqlToken::Quote(schema) +
                                 ".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    sqlite3_bind_text(named.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(named.get()) != SQLITE_ROW) return shape;
    shape.exists = true;
    shape.name = Text(named.get(), 0);
    Statement s = db.Prepare("SELECT name FROM pragma_table_info(?1, ?2) ORDER BY cid");
    sqlite3_bind_text(s.get(), 1, shape.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s.get(), 2, schema.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s.get()) == SQLITE_ROW) shape.columns.push_back(Text(s.get(), 0));
    for (const auto& ix : IndexReflection::Describe(db, schema, shape.name)) {
        if (!ix.unique) continue;
        std::vector<std::string> key;
        for (const auto& c : ix.columns)
            if (!c.included && c.columnId >= 1 && c.columnId <= static_cast<int>(shape.columns.size()))
                key.push_back(shape.columns[static_cast<size_t>(c.columnId - 1)]);
        if (ix.primaryKey) shape.primaryKey = key;
        shape.uniqueKeys.push_back(std::move(key));
    }
    return shape;
}

void ForeignKeyStore::Check(ForeignKey& key, const TableShape& referencing, const TableShape& referenced) {
    const std::string quotedKey = "'" + key.name + "'";
    if (!referenced.exists)
        throw SqlError(1767, "Foreign key " + quotedKey + " references invalid table '" + key.referencedTable + "'.");
    key.table = referencing.name;
    key.referencedTable = referenced.name;
    for (auto& c : key.columns) {
        std::string found = Declared(referencing.columns, c);
        if (found.empty())
            throw SqlError(1769, "Foreign key " + quotedKey + " references invalid column '" + c +
                                     "' in referencing table '" + key.table + "'.");
        c = found;
    }
    if (key.referencedColumns.empty()) {
        if (referenced.primaryKey.empty())
            throw SqlError(1773, "Foreign key " + quotedKey + " has implicit reference to object '" +
                                     key.referencedTable + "' which does not have a primary key defined on it.");
        key.referencedColumns = referenced.primaryKey;
    }
    for (auto& c : key.referencedColumns) {
        std::string found = Declared(referenced.columns, c);
        if (found.empty())
            throw SqlError(1770, "Foreign key " + quotedKey + " references invalid column '" + c +
                                     "' in referenced table '" + key.referencedTable + "'.");
        c = found;
    }
    if (key.columns.size() != key.referencedColumns.size())
        throw SqlError(8139, "Number of referencing columns in foreign key differs from the number of referenced "
                             "columns, table '" + key.table + "'.");
    if (!MatchesAKey(referenced, key.referencedColumns))
        throw SqlError(1776, "There are no primary or candidate keys in the referenced table '" + key.referencedTable +
                                 "' that match the referencing column list in the foreign key " + quotedKey + ".");
}

void ForeignKeyStore::CheckNameFree(const Database& db, const std::string& schema, const std::string& name) {
    Statement s = db.Prepare("SELECT 1 FROM " + Table(schema) + " WHERE constraint_name = ?1 UNION ALL SELECT 1 FROM " +
                             SqlToken::Quote(schema) + ".sqlite_master WHERE type IN ('table','view') AND name = ?1 "
                             "COLLATE NOCASE");
    sqlite3_bind_text(s.get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s.get()) == SQLITE_ROW)
        throw SqlError(2714, "There is already an object named '" + name + "' in the database.");
}

std::vector<std::string> ForeignKeyStore::StoreSql(const ForeignKey& key) {
    std::vector<std::string> out;
    for (size_t i = 0; i < key.columns.size(); ++i) {
        out.push_back("INSERT INTO " + Table(key.schema) +
                      " (constraint_name, table_name, column_ordinal, column_name, referenced_schema, "
                      "referenced_table, referenced_column, delete_action, update_action, is_system_named) VALUES (" +
                      SqlToken::QuoteString(key.name) + ", " + SqlToken::QuoteString(key.table) + ", " +
                      std::to_string(i + 1) + ", " + SqlToken::QuoteString(key.columns[i]) + ", " +
                      SqlToken::QuoteString(key.referencedSchema) + ", " + SqlToken::QuoteString(key.referencedTable) +
                      ", " + SqlToken::QuoteString(key.referencedColumns[i]) + ", " + std::to_string(key.deleteAction) +
                      ", " + std::to_string(key.updateAction) + ", " + (key.systemNamed ? "1" : "0") + ")");
    }
    return out;
}

std::string ForeignKeyStore::ForgetTableSql(const std::string& schema, const std::string& table) {
    return "DELETE FROM " + Table(schema) + " WHERE table_name = " + SqlToken::QuoteString(table);
}

std::string ForeignKeyStore::ForgetKeySql(const std::string& schema, const std::string& name) {
    return "DELETE FROM " + Table(schema) + " WHERE constraint_name = " + SqlToken::QuoteString(name);
}

std::vector<ForeignKeyStore::ForeignKey> ForeignKeyStore::InSchema(const Database& db, const std::string& schema) {
    Statement s = db.Prepare("SELECT constraint_name, table_name, column_name, referenced_schema, referenced_table, "
                             "referenced_column, delete_action, update_action, is_system_named FROM " + Table(schema) +
                             " ORDER BY constraint_name, column_ordinal");
    std::vector<ForeignKey> out;
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
        std::string name = Text(s.get(), 0);
        if (out.empty() || !SqlToken::EqualsIgnoreCase(out.back().name, name)) {
            ForeignKey key;
            key.name = name;
            key.schema = schema;
            key.table = Text(s.get(), 1);
            key.referencedSchema = Text(s.get(), 3);
            key.referencedTable = Text(s.get(), 4);
            key.deleteAction = sqlite3_column_int(s.get(), 6);
            key.updateAction = sqlite3_column_int(s.get(), 7);
            key.systemNamed = sqlite3_column_int(s.get(), 8) != 0;
            out.push_back(std::move(key));
        }
        out.back().columns.push_back(Text(s.get(), 2));
        out.back().referencedColumns.push_back(Text(s.get(), 5));
    }
    return out;
}

std::vector<ForeignKeyStore::ForeignKey> ForeignKeyStore::ReferencingTable(const Database& db, const std::string& schema,
                                                                           const std::string& table) {
    std::vector<ForeignKey> out;
    for (const auto& s : db.Schemas())
        for (auto& key : InSchema(db, s)) {
            bool referencesIt = SqlToken::EqualsIgnoreCase(key.referencedSchema, schema) &&
                                SqlToken::EqualsIgnoreCase(key.referencedTable, table);
            bool heldByIt = SqlToken::EqualsIgnoreCase(key.schema, schema) && SqlToken::EqualsIgnoreCase(key.table, table);
            if (referencesIt && !heldByIt) out.push_back(std::move(key));
        }
    return out;
}

std::string ForeignKeyStore::Version(const Database& db, const std::string& schema) {
    Statement s = db.Prepare("SELECT count(*), ifnull(max(id), 0) FROM " + Table(schema));
    if (sqlite3_step(s.get()) != SQLITE_ROW) return {};
    return std::to_string(sqlite3_column_int64(s.get(), 0)) + ":" + std::to_string(sqlite3_column_int64(s.get(), 1));
}

}  // namespace stilbrook::tds
