#include "OdbcClient.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace stilbrook::tds::testing {

namespace {

constexpr const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so";
constexpr SQLLEN kMaxCell = 400000;

struct StatementHandle {
    SQLHSTMT h = SQL_NULL_HSTMT;
    ~StatementHandle() {
        if (h != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, h);
    }
};

bool Ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

}  // namespace

std::string OdbcClient::ConnectionString(int port, const std::string& user, const std::string& password,
                                         const std::string& database) {
    std::string s = std::string("DRIVER=") + kDriver + ";SERVER=127.0.0.1;PORT=" + std::to_string(port) +
                    ";UID=" + user + ";PWD=" + password + ";TDS_Version=7.4;ClientCharset=UTF-8";
    if (!database.empty()) s += ";DATABASE=" + database;
    return s;
}

void OdbcClient::Fail(SQLSMALLINT type, SQLHANDLE handle, const std::string& what) {
    SQLCHAR state[8] = {0}, text[2048] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    std::string message = what;
    long firstNative = 0;
    std::string firstState;
    for (SQLSMALLINT i = 1; SQLGetDiagRec(type, handle, i, state, &native, text, sizeof text, &len) == SQL_SUCCESS; ++i) {
        message += std::string(" [") + reinterpret_cast<char*>(state) + "/" + std::to_string(native) + "] " +
                   reinterpret_cast<char*>(text);
        if (firstNative == 0 && native != 0) {
            firstNative = native;
            firstState = reinterpret_cast<char*>(state);
        }
    }
    throw OdbcError(message, firstNative, firstState);
}

OdbcClient::OdbcClient(const std::string& connectionString) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, (SQLCHAR*)connectionString.c_str(), SQL_NTS, out, sizeof out,
                                    &outLen, SQL_DRIVER_NOPROMPT);
    if (!Ok(rc)) {
        try {
            Fail(SQL_HANDLE_DBC, dbc_, "connect failed");
        } catch (...) {
            SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
            SQLFreeHandle(SQL_HANDLE_ENV, env_);
            throw;
        }
    }
}

OdbcClient::~OdbcClient() {
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

OdbcResult OdbcClient::ReadResultSet(SQLHSTMT stmt, SQLSMALLINT columns, SQLULEN arraySize) {
    OdbcResult r;
    std::vector<SQLLEN> widths(columns);
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
        SQLCHAR name[256];
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(stmt, c, name, sizeof name, &nameLen, &type, &size, &digits, &nullable);
        r.columns.emplace_back(reinterpret_cast<char*>(name), static_cast<size_t>(nameLen));
        r.sqlTypes.push_back(type);
        r.sizes.push_back(size);
        SQLCHAR typeName[128] = {0};
        SQLSMALLINT typeNameLen = 0;
        SQLColAttribute(stmt, c, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &typeNameLen, nullptr);
        r.typeNames.emplace_back(reinterpret_cast<char*>(typeName));
        // Room for every character as 4 UTF-8 bytes, or hex for binary data.
        SQLLEN want = size == 0 || size > static_cast<SQLULEN>(kMaxCell) ? kMaxCell : static_cast<SQLLEN>(size) * 4 + 64;
        widths[c - 1] = std::min(want, kMaxCell);
    }
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(arraySize), 0);
    SQLULEN fetched = 0;
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    std::vector<std::vector<char>> buffers(columns);
    std::vector<std::vector<SQLLEN>> indicators(columns, std::vector<SQLLEN>(arraySize));
    for (SQLSMALLINT c = 0; c < columns; ++c) {
        buffers[c].resize(static_cast<size_t>(widths[c]) * arraySize);
        SQLBindCol(stmt, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, buffers[c].data(), widths[c], indicators[c].data());
    }
    for (;;) {
        SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA) break;
        if (!Ok(rc)) Fail(SQL_HANDLE_STMT, stmt, "fetch failed");
        for (SQLULEN row = 0; row < fetched; ++row) {
            std::vector<std::optional<std::string>> values;
            for (SQLSMALLINT c = 0; c < columns; ++c) {
                SQLLEN ind = indicators[c][row];
                if (ind == SQL_NULL_DATA) {
                    values.emplace_back(std::nullopt);
                    continue;
                }
                if (ind >= widths[c]) throw OdbcError("value truncated in column " + r.columns[c], 0, "01004");
                values.emplace_back(std::string(&buffers[c][static_cast<size_t>(row * widths[c])], static_cast<size_t>(ind)));
            }
            r.rows.push_back(std::move(values));
        }
    }
    SQLFreeStmt(stmt, SQL_UNBIND);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    return r;
}

std::vector<OdbcResult> OdbcClient::Run(const std::string& sql, SQLULEN arraySize) {
    StatementHandle stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt.h);
    SQLRETURN rc = SQLExecDirect(stmt.h, (SQLCHAR*)sql.c_str(), SQL_NTS);
    std::vector<OdbcResult> results;
    if (rc == SQL_NO_DATA) rc = SQLMoreResults(stmt.h);
    while (rc != SQL_NO_DATA) {
        if (!Ok(rc)) Fail(SQL_HANDLE_STMT, stmt.h, "execute failed");
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt.h, &columns);
        if (columns > 0) {
            results.push_back(ReadResultSet(stmt.h, columns, arraySize));
        } else {
            OdbcResult count;
            SQLRowCount(stmt.h, &count.rowCount);
            results.push_back(std::move(count));
        }
        rc = SQLMoreResults(stmt.h);
    }
    return results;
}

OdbcResult OdbcClient::Query(const std::string& sql) {
    for (auto& r : Run(sql))
        if (!r.columns.empty()) return r;
    throw OdbcError("no result set from: " + sql, 0, "");
}

OdbcResult OdbcClient::QueryWithGetData(const std::string& sql) {
    StatementHandle stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt.h);
    if (!Ok(SQLExecDirect(stmt.h, (SQLCHAR*)sql.c_str(), SQL_NTS))) Fail(SQL_HANDLE_STMT, stmt.h, "execute failed");
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt.h, &columns);
    OdbcResult r;
    r.columns.resize(static_cast<size_t>(columns));
    SQLRETURN rc;
    while ((rc = SQLFetch(stmt.h)) != SQL_NO_DATA) {
        if (!Ok(rc)) Fail(SQL_HANDLE_STMT, stmt.h, "fetch failed");
        std::vector<std::optional<std::string>> values;
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
            std::string value;
            char piece[1000];
            SQLLEN ind = 0;
            bool isNull = false;
            // Read in small pieces: the driver hands out the value across calls.
            while ((rc = SQLGetData(stmt.h, c, SQL_C_CHAR, piece, sizeof piece, &ind)) != SQL_NO_DATA) {
                if (!Ok(rc)) Fail(SQL_HANDLE_STMT, stmt.h, "SQLGetData failed");
                if (ind == SQL_NULL_DATA) {
                    isNull = true;
                    break;
                }
                bool more = ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof piece);
                // A partly filled piece is NUL-terminated where the driver stopped.
                value.append(piece, more ? strnlen(piece, sizeof piece) : static_cast<size_t>(ind));
                if (!more) break;
            }
            values.emplace_back(isNull ? std::nullopt : std::optional<std::string>(value));
        }
        r.rows.push_back(std::move(values));
    }
    return r;
}

OdbcResult OdbcClient::QueryWithParameters(const std::string& sql, SQLINTEGER number, const std::string& text) {
    StatementHandle stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt.h);
    SQLLEN numberInd = 0, textInd = static_cast<SQLLEN>(text.size());
    SQLBindParameter(stmt.h, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &number, 0, &numberInd);
    SQLBindParameter(stmt.h, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_WVARCHAR, 40, 0, (SQLPOINTER)text.data(),
                     static_cast<SQLLEN>(text.size()), &textInd);
    if (!Ok(SQLExecDirect(stmt.h, (SQLCHAR*)sql.c_str(), SQL_NTS))) Fail(SQL_HANDLE_STMT, stmt.h, "execute failed");
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt.h, &columns);
    return ReadResultSet(stmt.h, columns, 4);
}

std::vector<OdbcResult> OdbcClient::RunWithParameters(const std::string& sql, const std::vector<OdbcParameter>& parameters) {
    StatementHandle stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt.h);
    std::vector<OdbcParameter> values = parameters;  // bound by address until execution ends
    std::vector<SQLLEN> indicators(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        auto n = static_cast<SQLUSMALLINT>(i + 1);
        SQLLEN& ind = indicators[i];
        if (std::holds_alternative<std::monostate>(values[i])) {
            ind = SQL_NULL_DATA;
            SQLBindParameter(stmt.h, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &ind);
        } else if (auto* v = std::get_if<long long>(&values[i])) {
            SQLBindParameter(stmt.h, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, v, 0, &ind);
        } else if (auto* d = std::get_if<double>(&values[i])) {
            SQLBindParameter(stmt.h, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, d, 0, &ind);
        } else if (auto* t = std::get_if<std::string>(&values[i])) {
            ind = static_cast<SQLLEN>(t->size());
            SQLBindParameter(stmt.h, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_WVARCHAR, t->size() + 1, 0, t->data(), ind, &ind);
        } else if (auto* ts = std::get_if<SQL_TIMESTAMP_STRUCT>(&values[i])) {
            SQLBindParameter(stmt.h, n, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 27, 7, ts, 0, &ind);
        } else if (auto* b = std::get_if<OdbcBytes>(&values[i])) {
            ind = static_cast<SQLLEN>(b->bytes.size());
            SQLBindParameter(stmt.h, n, SQL_PARAM_INPUT, SQL_C_BINARY, b->sqlType, b->bytes.size(), 0, b->bytes.data(), ind, &ind);
        }
    }
    SQLRETURN rc = SQLExecDirect(stmt.h, (SQLCHAR*)sql.c_str(), SQL_NTS);
    std::vector<OdbcResult> results;
    if (rc == SQL_NO_DATA) rc = SQLMoreResults(stmt.h);
    while (rc != SQL_NO_DATA) {
        if (!Ok(rc)) Fail(SQL_HANDLE_STMT, stmt.h, "execute failed");
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt.h, &columns);
        OdbcResult r;
        if (columns > 0) r = ReadResultSet(stmt.h, columns, 8);
        else SQLRowCount(stmt.h, &r.rowCount);
        results.push_back(std::move(r));
        rc = SQLMoreResults(stmt.h);
    }
    return results;
}

std::vector<OdbcResult> OdbcClient::ExecutePrepared(const std::string& sql,
                                                    const std::vector<std::pair<long long, std::string>>& rows) {
    StatementHandle stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt.h);
    if (!Ok(SQLPrepare(stmt.h, (SQLCHAR*)sql.c_str(), SQL_NTS))) Fail(SQL_HANDLE_STMT, stmt.h, "prepare failed");
    long long number = 0;
    char text[256] = {0};
    SQLLEN numberInd = 0, textInd = SQL_NTS;
    SQLBindParameter(stmt.h, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &number, 0, &numberInd);
    SQLBindParameter(stmt.h, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_WVARCHAR, 100, 0, text, sizeof text, &textInd);
    std::vector<OdbcResult> results;
    for (const auto& [n, t] : rows) {
        number = n;
        std::snprintf(text, sizeof text, "%s", t.c_str());
        if (!Ok(SQLExecute(stmt.h))) Fail(SQL_HANDLE_STMT, stmt.h, "execute failed");
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt.h, &columns);
        results.push_back(columns > 0 ? ReadResultSet(stmt.h, columns, 4) : OdbcResult{});
        SQLFreeStmt(stmt.h, SQL_CLOSE);
    }
    return results;
}

OdbcResult OdbcClient::Tables(const std::string& schema, const std::string& kind) {
    StatementHandle stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt.h);
    if (!Ok(SQLTables(stmt.h, nullptr, 0, (SQLCHAR*)schema.c_str(), SQL_NTS, nullptr, 0, (SQLCHAR*)kind.c_str(), SQL_NTS)))
        Fail(SQL_HANDLE_STMT, stmt.h, "SQLTables failed");
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt.h, &columns);
    return ReadResultSet(stmt.h, columns, 8);
}

OdbcResult OdbcClient::Columns(const std::string& schema, const std::string& table) {
    StatementHandle stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt.h);
    if (!Ok(SQLColumns(stmt.h, nullptr, 0, (SQLCHAR*)schema.c_str(), SQL_NTS, (SQLCHAR*)table.c_str(), SQL_NTS, nullptr, 0)))
        Fail(SQL_HANDLE_STMT, stmt.h, "SQLColumns failed");
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt.h, &columns);
    return ReadResultSet(stmt.h, columns, 8);
}

size_t OdbcClient::FetchSomeThenClose(const std::string& sql, size_t fetchRows) {
    StatementHandle stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt.h);
    if (!Ok(SQLExecDirect(stmt.h, (SQLCHAR*)sql.c_str(), SQL_NTS))) Fail(SQL_HANDLE_STMT, stmt.h, "execute failed");
    size_t n = 0;
    while (n < fetchRows && Ok(SQLFetch(stmt.h))) ++n;
    if (!Ok(SQLCancel(stmt.h))) Fail(SQL_HANDLE_STMT, stmt.h, "cancel failed");
    SQLFreeStmt(stmt.h, SQL_CLOSE);
    return n;
}

}  // namespace stilbrook::tds::testing
