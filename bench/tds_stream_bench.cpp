// Streams a 1,000,000-row, 10-column table out of tds-test-server through
// unixODBC + FreeTDS with row-array fetch (the product's read path) and
// reports the row rate, with the CPU time the server and the client spent.
// Usage: bench_tds_stream [rows]
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "TestServerProcess.h"

namespace {

// FetchAll passes this path to the driver manager as DRIVER=, so no driver has to be registered by
// name, but FreeTDS must be installed at exactly this place or the connect throws.
constexpr const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so";
// Rows requested by one SQLFetch. The text buffers in FetchAll grow with it: 10 columns * 128
// bytes * 256 rows = 327,680 bytes.
constexpr SQLULEN kArraySize = 256;
// Must equal the number of columns CreateTable declares, because FetchAll binds this many columns
// of a SELECT *.
constexpr int kColumns = 10;
// Room for one value as text, terminating NUL included; the longest string CreateTable binds is
// the 27-character note.
constexpr SQLLEN kCellBytes = 128;

// SQLITE_DONE and SQLITE_ROW count as success because sqlite3_step returns them instead of
// SQLITE_OK.
void Check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// Writes the table straight into the schema file the server will attach.
void CreateTable(const std::filesystem::path& dataDir, long rows) {
    std::filesystem::create_directories(dataDir / "bench");
    sqlite3* db = nullptr;
    Check(sqlite3_open((dataDir / "bench" / "dbo.sqlite").c_str(), &db), db);
    // The trailing BEGIN puts all inserts into one transaction, since a commit per row would
    // dominate the setup time; WAL has to be chosen before it, as the journal mode cannot change
    // inside a transaction. The word "blob" in the price type gives the column BLOB affinity, so
    // SQLite keeps the decimal text as written instead of turning it into a double.
    Check(sqlite3_exec(db,
                       "PRAGMA journal_mode=WAL; CREATE TABLE Rows (id int PRIMARY KEY, qty bigint, name nvarchar(40), "
                       "price \"decimal blob(18,4)\", ratio float, created datetime2(3), code varchar(12), flag bit, "
                       "day date, note nvarchar(60)); BEGIN",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO Rows VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr), db);
    char text[64];
    for (long i = 1; i <= rows; ++i) {
        sqlite3_bind_int64(insert, 1, i);
        sqlite3_bind_int64(insert, 2, i * 37 % 100000);
        std::snprintf(text, sizeof text, "customer %ld", i % 5000);
        // SQLITE_TRANSIENT makes SQLite copy the text now, which is needed because the same buffer
        // is overwritten for the next column before the step.
        sqlite3_bind_text(insert, 3, text, -1, SQLITE_TRANSIENT);
        // Four padded decimals match the declared scale: row 10001 gives 1 and 2, so "1.0002".
        std::snprintf(text, sizeof text, "%ld.%04ld", i % 10000, i % 9999);
        sqlite3_bind_text(insert, 4, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 5, static_cast<double>(i) / 7.0);
        // Days stop at 28 so that every month is valid: row 59 gives "2024-12-04 12:59:00.123".
        std::snprintf(text, sizeof text, "2024-%02ld-%02ld 12:%02ld:%02ld.123", i % 12 + 1, i % 28 + 1, i % 60, i % 59);
        sqlite3_bind_text(insert, 6, text, -1, SQLITE_TRANSIENT);
        std::snprintf(text, sizeof text, "C%09ld", i);
        sqlite3_bind_text(insert, 7, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 8, static_cast<int>(i % 2));
        std::snprintf(text, sizeof text, "2023-%02ld-%02ld", i % 12 + 1, i % 28 + 1);
        sqlite3_bind_text(insert, 9, text, -1, SQLITE_TRANSIENT);
        // Every tenth note is an empty string, not NULL. String literals outlive the statement, so
        // SQLITE_STATIC saves the copy.
        sqlite3_bind_text(insert, 10, i % 10 == 0 ? "" : "a short note about this row", -1, SQLITE_STATIC);
        Check(sqlite3_step(insert), db);
        // A stepped statement must be reset before its parameters can be bound again.
        sqlite3_reset(insert);
    }
    // Finalized before the close, because sqlite3_close refuses a connection that still has open
    // statements.
    sqlite3_finalize(insert);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// User plus system time of a process, all its threads together, in clock ticks turned into
// seconds; with the usual 100 ticks a second the result moves in steps of 0.01 s.
double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The second field is the program name in parentheses and may itself hold spaces or ")", so
    // counting starts after the last ")" and the space behind it.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;  // fields 3..13
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// RUSAGE_SELF leaves out child processes, so the server's work stays out of the client's figure.
double OwnCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Reads every row with row-array fetch into text buffers; returns the row count.
long FetchAll(int port) {
    SQLHENV env;
    SQLHDBC dbc;
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // The ODBC version has to be set before a connection handle is allocated from the environment.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::string cs = std::string("DRIVER=") + kDriver + ";SERVER=127.0.0.1;PORT=" + std::to_string(port) +
                     ";UID=bench;PWD=bench;DATABASE=bench;TDS_Version=7.4;ClientCharset=UTF-8";
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)cs.c_str(), SQL_NTS, nullptr, 0, nullptr,
                                        SQL_DRIVER_NOPROMPT)))
        throw std::runtime_error("connect failed");
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kArraySize), 0);
    // The driver writes the size of each rowset here, so the variable has to live as long as the
    // fetching does.
    SQLULEN fetched = 0;
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    std::vector<char> buffers(static_cast<size_t>(kColumns * kCellBytes) * kArraySize);
    std::vector<SQLLEN> indicators(static_cast<size_t>(kColumns) * kArraySize);
    // Column-wise binding: each column owns a block of 256 cells, so column index 2 starts at byte
    // 2 * 128 * 256 = 65,536 and its lengths at indicator 512.
    for (int c = 0; c < kColumns; ++c)
        SQLBindCol(stmt, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, &buffers[static_cast<size_t>(c * kCellBytes) * kArraySize],
                   kCellBytes, &indicators[static_cast<size_t>(c) * kArraySize]);
    if (!SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)"SELECT * FROM dbo.Rows", SQL_NTS)))
        throw std::runtime_error("query failed");
    // Adds what each fetch delivered, as the last rowset is usually short: 1,000,000 rows take
    // 3,906 full fetches and one of 64.
    long rows = 0;
    while (SQL_SUCCEEDED(SQLFetch(stmt))) rows += static_cast<long>(fetched);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    std::string pattern = (std::filesystem::temp_directory_path() / "tds-bench-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the path is copied into dir only afterwards.
    if (!mkdtemp(pattern.data())) return 1;
    std::filesystem::path dir = pattern;
    try {
        std::printf("writing %ld rows x %d columns...\n", rows, kColumns);
        CreateTable(dir, rows);
        using stilbrook::testing::TestServerProcess;
        // Started after the table file is complete, and declared inside the try so that it is
        // destroyed before either remove_all below deletes its data.
        TestServerProcess server(TestServerProcess::BuiltServer("tds/tds-test-server"), {"--data", dir.string()});
        FetchAll(server.Port());  // warm the page cache and the connection path once
        for (int run = 1; run <= 3; ++run) {
            // CPU readings are taken outside the timed span, so reading /proc does not count
            // towards the rows per second.
            double serverCpu = CpuSeconds(server.Pid()), clientCpu = OwnCpuSeconds();
            auto start = std::chrono::steady_clock::now();
            long got = FetchAll(server.Port());
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            serverCpu = CpuSeconds(server.Pid()) - serverCpu;
            clientCpu = OwnCpuSeconds() - clientCpu;
            std::printf("run %d: %ld rows in %.2f s = %.0f rows/s; CPU server %.2f s, client %.2f s (ratio %.2f)\n",
                        run, got, seconds, static_cast<double>(got) / seconds, serverCpu, clientCpu,
                        clientCpu > 0 ? serverCpu / clientCpu : 0.0);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_tds_stream: %s\n", e.what());
        std::filesystem::remove_all(dir);
        return 1;
    }
    std::filesystem::remove_all(dir);
    return 0;
}
