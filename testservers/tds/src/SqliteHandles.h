/*
 * Owning smart pointers that release SQLite connections, statements and values when they go out of
 * scope.
 */
#pragma once

#include <memory>

#include <sqlite3.h>

namespace stilbrook::tds {

struct SqliteCloser {
    // With close_v2, a connection closed before its statements lingers until they are finalized.
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
struct ValueFree {
    void operator()(sqlite3_value* v) const { sqlite3_value_free(v); }
};

using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
using OwnedValue = std::unique_ptr<sqlite3_value, ValueFree>;

}  // namespace stilbrook::tds
