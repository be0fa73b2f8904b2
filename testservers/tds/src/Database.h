#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "SqliteHandles.h"

namespace stilbrook::tds {

/// One client's view of the data folder: an in-memory SQLite connection
/// (its main database holds the catalog views) with the current database's
/// schema files attached under their schema names:
/// DATA/<database>/<schema>.sqlite.
class Database {
public:
    static constexpr const char* kIdentityTable = "__tds_identity";
    static constexpr const char* kIndexTable = "__tds_index";

    explicit Database(std::filesystem::path root);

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

    /// Runs SQL with no result rows; throws SqlError.
    void Exec(const std::string& sql) const;
    /// Prepares one statement; throws SqlError.
    Statement Prepare(const std::string& sql) const;

private:
    std::filesystem::path FolderOf(const std::string& name) const;  // existing folder, ignoring case
    void Attach(const std::string& schema);
    void DetachAll();
    static void CheckName(const std::string& name);

    std::filesystem::path root_;
    SqliteDb db_;
    std::string name_;
    std::filesystem::path folder_;
    std::vector<std::string> schemas_;
};

}  // namespace stilbrook::tds
