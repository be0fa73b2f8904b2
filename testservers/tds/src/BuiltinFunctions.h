#pragma once

#include <string>

#include "Catalog.h"
#include "Database.h"

namespace stilbrook::tds {

/// Registers the T-SQL functions SQLite lacks (getdate, newid, len,
/// OBJECT_ID, SCHEMA_NAME, DB_NAME, ...) on a session's connection.
class BuiltinFunctions {
public:
    BuiltinFunctions(Database& db, Catalog& catalog, std::string login)
        : db_(db), catalog_(catalog), login_(std::move(login)) {}
    BuiltinFunctions(const BuiltinFunctions&) = delete;
    BuiltinFunctions& operator=(const BuiltinFunctions&) = delete;

    /// Registers every function; `this` must outlive the connection's use.
    void Register();

    Database& Db() { return db_; }
    Catalog& Cat() { return catalog_; }
    const std::string& Login() const { return login_; }

private:
    Database& db_;
    Catalog& catalog_;
    std::string login_;
};

}  // namespace stilbrook::tds
