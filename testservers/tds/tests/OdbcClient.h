#pragma once

#include <optional>
#include <variant>
#include <stdexcept>
#include <string>
#include <vector>

#include <sql.h>
#include <sqlext.h>

namespace stilbrook::tds::testing {

/// A failed ODBC call, with the server's error number (the native error).
class OdbcError : public std::runtime_error {
public:
    OdbcError(const std::string& message, long native, std::string state)
        : std::runtime_error(message), native_(native), state_(std::move(state)) {}
    long Native() const { return native_; }
    const std::string& State() const { return state_; }

private:
    long native_;
    std::string state_;
};

/// Bytes to bind as binary(n) (SQL_BINARY) or varbinary(n) (SQL_VARBINARY).
struct OdbcBytes {
    std::string bytes;
    SQLSMALLINT sqlType = SQL_BINARY;
};

/// A value to bind as a parameter: NULL, an integer, a double, text
/// (sent as nvarchar), a timestamp or bytes.
using OdbcParameter = std::variant<std::monostate, long long, double, std::string, SQL_TIMESTAMP_STRUCT, OdbcBytes>;

/// One result of a batch: a result set (columns and rows as UTF-8 text), or
/// a row count for statements without rows.
struct OdbcResult {
    std::vector<std::string> columns;
    std::vector<SQLSMALLINT> sqlTypes;
    std::vector<SQLULEN> sizes;           // column size as SQLDescribeCol reports it
    std::vector<std::string> typeNames;   // SQL_DESC_TYPE_NAME: the driver's name of the server type
    std::vector<std::vector<std::optional<std::string>>> rows;
    SQLLEN rowCount = -1;
};

/// The product's way to the server: unixODBC with the FreeTDS driver,
/// SQLExecDirect and row-array fetch into SQL_C_CHAR buffers.
class OdbcClient {
public:
    static std::string ConnectionString(int port, const std::string& user, const std::string& password,
                                        const std::string& database = "");

    explicit OdbcClient(const std::string& connectionString);
    ~OdbcClient();
    OdbcClient(const OdbcClient&) = delete;
    OdbcClient& operator=(const OdbcClient&) = delete;

    /// Runs a batch and collects every result. arraySize rows per fetch.
    std::vector<OdbcResult> Run(const std::string& sql, SQLULEN arraySize = 16);
    /// Runs a batch expecting exactly one result set; returns its rows.
    OdbcResult Query(const std::string& sql);
    /// Runs a batch and reads every column with SQLGetData in pieces
    /// (the path for values larger than a bound buffer).
    OdbcResult QueryWithGetData(const std::string& sql);
    /// Starts a query, fetches `fetchRows` rows, then closes the cursor
    /// early (which makes the driver cancel the rest).
    size_t FetchSomeThenClose(const std::string& sql, size_t fetchRows);

    /// Runs a statement with bound parameters: an integer and a text.
    OdbcResult QueryWithParameters(const std::string& sql, SQLINTEGER number, const std::string& text);
    /// Runs a statement with any bound parameters; returns every result.
    std::vector<OdbcResult> RunWithParameters(const std::string& sql, const std::vector<OdbcParameter>& parameters);
    /// SQLPrepare once, then SQLExecute for each row of values (an integer
    /// and a text); returns the result set of each execution (empty for DML).
    std::vector<OdbcResult> ExecutePrepared(const std::string& sql, const std::vector<std::pair<long long, std::string>>& rows);
    /// SQLTables: name, schema, type of each table of the kind ("TABLE", "VIEW").
    OdbcResult Tables(const std::string& schema, const std::string& kind);
    /// SQLColumns on one table.
    OdbcResult Columns(const std::string& schema, const std::string& table);

    SQLHDBC Handle() const { return dbc_; }

private:
    OdbcResult ReadResultSet(SQLHSTMT stmt, SQLSMALLINT columns, SQLULEN arraySize);
    [[noreturn]] static void Fail(SQLSMALLINT type, SQLHANDLE handle, const std::string& what);

    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
};

}  // namespace stilbrook::tds::testing
