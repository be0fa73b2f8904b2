// The read limit of the whole-run benchmark: every row of a table fetched
// through unixODBC + FreeTDS as text, with a row array of 1,000 rows bound to
// fixed buffers and nothing done with the values. No program that reads the
// table through this driver can be faster.
//
//   bench_limit_fetch SQL_PORT TABLE     (password in STILBROOK_MSSQL_PASSWORD)
//
// Prints the number of rows read.
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so";
constexpr SQLULEN kArraySize = 1000;
constexpr SQLLEN kCellBytes = 112;  // the widest text of the benchmark tables, with room

struct HandleFree {
    SQLSMALLINT type;
    void operator()(void* handle) const { SQLFreeHandle(type, handle); }
};
using Handle = std::unique_ptr<void, HandleFree>;

Handle Allocate(SQLSMALLINT type, SQLHANDLE parent) {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &handle))) throw std::runtime_error("cannot allocate a handle");
    return Handle(handle, HandleFree{type});
}

long FetchAll(const std::string& port, const std::string& table) {
    Handle env = Allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    Handle dbc = Allocate(SQL_HANDLE_DBC, env.get());
    const char* password = std::getenv("STILBROOK_MSSQL_PASSWORD");
    std::string connect = std::string("DRIVER=") + kDriver + ";SERVER=127.0.0.1;PORT=" + port +
                          ";UID=sa;PWD=" + (password ? password : "") +
                          ";DATABASE=Bench;TDS_Version=7.4;ClientCharset=UTF-8";
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc.get(), nullptr, reinterpret_cast<SQLCHAR*>(connect.data()), SQL_NTS,
                                        nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
        throw std::runtime_error("cannot log on to port " + port);
    Handle stmt = Allocate(SQL_HANDLE_STMT, dbc.get());
    SQLULEN fetched = 0;
    SQLSetStmtAttr(stmt.get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kArraySize), 0);
    SQLSetStmtAttr(stmt.get(), SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    std::string query = "SELECT * FROM dbo.[" + table + "]";
    if (!SQL_SUCCEEDED(SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS)))
        throw std::runtime_error("the query failed: " + query);
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt.get(), &columns);
    std::vector<char> cells(static_cast<size_t>(columns) * kArraySize * kCellBytes);
    std::vector<SQLLEN> lengths(static_cast<size_t>(columns) * kArraySize);
    for (SQLSMALLINT c = 0; c < columns; ++c) {
        SQLBindCol(stmt.get(), static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, &cells[c * kArraySize * kCellBytes],
                   kCellBytes, &lengths[c * kArraySize]);
    }
    long rows = 0;
    SQLRETURN rc;
    while (SQL_SUCCEEDED(rc = SQLFetch(stmt.get()))) rows += static_cast<long>(fetched);
    if (rc != SQL_NO_DATA) throw std::runtime_error("the fetch failed after " + std::to_string(rows) + " rows");
    SQLDisconnect(dbc.get());
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_limit_fetch SQL_PORT TABLE\n");
        return 2;
    }
    try {
        std::printf("%ld\n", FetchAll(argv[1], argv[2]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_limit_fetch: %s\n", error.what());
        return 1;
    }
    return 0;
}
