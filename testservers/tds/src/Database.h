#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SqliteHandles.h"

namespace stilbrook::tds {

/// One client's view of the data folder: an in-memory SQLite connection
/// (its main database holds the catalog views) with the current database's
/// schema files attached under their schema names:
/// DATA/<database>/<schema>.sqlite.
class RowversionClock;

class Database {
public:
    static constexpr const char* kIdentityTable = "__tds_identity";
    static constexpr const char* kIndexTable = "__tds_index";
    static constexpr const char* kForeignKeyTable = "__tds_foreign_key";

    explicit Database(std::filesystem::path root);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* Handle() const { return db_.get(); }
    const std::string& Name() const { return name_; }
    /// Attached schemas, dbo first.
    const std::vector<std::string>& Schemas() const { return schemas_; }
    /// Switches to a database; create makes its folder (with dbo) when missing,
    /// otherwise a missing database is error 911.
    void Use(const std::string& name, bool create);
    /// Attaches schema files other sessions created since the last look.
    void SyncSchemas();
    void CreateDatabase(const std::string& name);
    void CreateSchema(const std::string& name);
    /// Database folder names, master first.
    std::vector<std::string> Databases() const;
    /// The attached schema matching name (ignoring case), or "".
    std::string FindSchema(const std::string& name) const;

    /// The next value of the current database's rowversion counter; this
    /// session holds it (for MIN_ACTIVE_ROWVERSION) until its transaction ends.
    int64_t NextRowversion();
    /// @@DBTS: the last rowversion value handed out in the current database.
    int64_t Dbts() const;
    /// MIN_ACTIVE_ROWVERSION() as it stood when the current statement began,
    /// before the statement's reads: every lower value was then committed or
    /// rolled back, so the statement sees all rows below it.
    int64_t MinActiveRowversion() const { return minActiveAtStatementStart_; }
    /// Brackets each statement: the start takes MIN_ACTIVE_ROWVERSION(), the
    /// end lets go of this session's values when no transaction is open.
    void StatementStarting();
    void StatementFinished();
    /// The rowversion column of a table, or "" (also for no such table). An
    /// empty schema searches the attached schemas in order; "temp" holds #tables.
    std::string RowversionColumn(const std::string& schema, const std::string& table) const;

    /// Runs SQL with no result rows; throws SqlError.
    void Exec(const std::string& sql) const;
    /// Prepares one statement; throws SqlError.
    Statement Prepare(const std::string& sql) const;

private:
    std::filesystem::path FolderOf(const std::string& name) const;  // existing folder, ignoring case
    void Attach(const std::string& schema);
    void DetachAll();
    static void CheckName(const std::string& name);
    int64_t StoredRowversionMaximum() const;

    std::filesystem::path root_;
    SqliteDb db_;
    std::string name_;
    std::filesystem::path folder_;
    std::vector<std::string> schemas_;
    std::shared_ptr<RowversionClock> clock_;
    int64_t minActiveAtStatementStart_ = 0;
};

}  // namespace stilbrook::tds
