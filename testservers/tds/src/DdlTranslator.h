#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Database.h"
#include "ForeignKeyStore.h"
#include "SqlToken.h"
#include "SqlTranslator.h"

namespace stilbrook::tds {

/// Turns SQL Server DDL into SQLite DDL plus the rows of the schema's
/// metadata tables that keep what SQLite cannot express: constraint and
/// index names, clustering, included columns, IDENTITY columns (filled
/// by triggers) and foreign keys (recorded, not enforced). Column types keep their SQL Server names. A rowversion
/// column is declared `timestamp` and filled on INSERT by a trigger that
/// takes the next value of the database's counter.
class DdlTranslator {
public:
    DdlTranslator(const Database& db, const SqlTranslator& expressions) : db_(db), expressions_(expressions) {}

    /// SQLite statements to run in order (inside one savepoint), or nullopt
    /// when the statement is not DDL handled here.
    std::optional<std::vector<std::string>> Translate(const SqlTokens& tokens) const;

    /// The SQLite declared type for a SQL Server type written as `written`.
    static std::string StorageType(const std::string& written);

private:
    struct QualifiedName {
        std::string schema;  // attached schema name (exact case)
        std::string name;
        bool temporary = false;
        size_t end = 0;      // index after the name tokens
    };
    QualifiedName ReadName(const SqlTokens& t, size_t i, bool mustExist = true) const;

    std::vector<std::string> CreateTable(const SqlTokens& t) const;
    std::vector<std::string> CreateIndex(const SqlTokens& t) const;
    std::vector<std::string> CreateView(const SqlTokens& t) const;
    std::vector<std::string> DropTable(const SqlTokens& t) const;
    std::vector<std::string> DropIndex(const SqlTokens& t) const;
    std::vector<std::string> AlterTable(const SqlTokens& t) const;
    std::vector<std::string> AddConstraints(const QualifiedName& q, const SqlTokens& t, size_t add) const;

    struct TableState;
    struct ColumnOptions;
    std::string ColumnDefinition(const SqlTokens& e, TableState& state) const;
    void ReadColumnOption(const SqlTokens& e, size_t& i, const std::string& column, TableState& state,
                          ColumnOptions& o) const;
    void ReadIdentity(const SqlTokens& e, size_t& i, ColumnOptions& o) const;
    void ReadKey(const SqlTokens& e, size_t& i, const std::string& column, TableState& state, ColumnOptions& o) const;
    void ReadDefault(const SqlTokens& e, size_t& i, ColumnOptions& o) const;
    void AddIdentity(TableState& state, const std::string& column, const ColumnOptions& o) const;
    void AddRowversion(TableState& state, const std::string& column) const;
    static std::string RowversionTrigger(const std::string& table, const std::string& kind);
    std::string TableConstraint(const SqlTokens& e, size_t i, const std::string& constraintName, TableState& state) const;
    void ReadForeignKey(const SqlTokens& e, size_t& i, const std::string& constraintName, TableState& state) const;
    void ReadReference(const SqlTokens& e, size_t& i, std::vector<std::string> columns,
                       const std::string& constraintName, TableState& state) const;
    void StoreForeignKeys(TableState& state, const ForeignKeyStore::TableShape& self,
                          std::vector<std::string>& out) const;
    std::string Expression(const SqlTokens& t, size_t begin, size_t end) const;

    const Database& db_;
    const SqlTranslator& expressions_;
};

}  // namespace stilbrook::tds
