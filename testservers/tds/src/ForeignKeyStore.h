#pragma once

#include <string>
#include <vector>

#include "Database.h"

namespace stilbrook::tds {

/// The foreign keys of a database, kept in the __tds_foreign_key table of the
/// schema file that holds the referencing table: one row per key column.
/// SQLite's own REFERENCES cannot name a table in another attached file, so
/// the server records keys itself and checks them as SQL Server does when a
/// constraint is created; rows are not checked against them.
class ForeignKeyStore {
public:
    /// SQL Server's referential actions, numbered as sys.foreign_keys numbers them.
    enum Action { kNoAction = 0, kCascade = 1, kSetNull = 2, kSetDefault = 3 };

    struct ForeignKey {
        std::string name;
        std::string schema;  // of the referencing table; the key belongs to it
        std::string table;
        std::vector<std::string> columns;  // in constraint order
        std::string referencedSchema;
        std::string referencedTable;
        std::vector<std::string> referencedColumns;  // empty until checked: the primary key
        int deleteAction = kNoAction;
        int updateAction = kNoAction;
        bool systemNamed = false;
    };

    /// What a check needs to know of a table: its columns and its keys.
    struct TableShape {
        bool exists = false;
        std::string name;  // as the table was declared
        std::vector<std::string> columns;
        std::vector<std::string> primaryKey;
        std::vector<std::vector<std::string>> uniqueKeys;  // the primary key and every unique index
        static TableShape Of(const Database& db, const std::string& schema, const std::string& table);
    };

    /// Checks a new key as SQL Server does (errors 1767, 1769, 1770, 1773,
    /// 1776, 8139), fills the referenced columns an implicit reference means
    /// and gives every table and column the case it was declared with.
    static void Check(ForeignKey& key, const TableShape& referencing, const TableShape& referenced);
    /// Error 2714 when the schema has a key or table of that name already.
    static void CheckNameFree(const Database& db, const std::string& schema, const std::string& name);
    /// The statements that record a checked key.
    static std::vector<std::string> StoreSql(const ForeignKey& key);
    /// Removes the keys a table holds.
    static std::string ForgetTableSql(const std::string& schema, const std::string& table);
    static std::string ForgetKeySql(const std::string& schema, const std::string& name);

    /// The keys the tables of one schema hold, by name.
    static std::vector<ForeignKey> InSchema(const Database& db, const std::string& schema);
    /// Keys of other tables, in any schema, that reference the table.
    static std::vector<ForeignKey> ReferencingTable(const Database& db, const std::string& schema,
                                                    const std::string& table);
    /// "rows:last id" of a schema's keys: it changes with every key added or
    /// removed, which leaves the schema version of the file as it was.
    static std::string Version(const Database& db, const std::string& schema);
};

}  // namespace stilbrook::tds
