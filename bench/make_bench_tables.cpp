// Writes the benchmark tables straight into tds-test-server's storage (one
// SQLite file per schema), far faster than inserting them through the server:
//
//   bench_make_tables DIR ROWS [PARTS PART_ROWS]
//
// DIR/Bench/dbo.sqlite gets dbo.Big with ROWS rows and, when PARTS is given,
// dbo.Part01 .. dbo.PartNN with PART_ROWS rows each. Every table has the same
// twelve typed columns: an int key, bigint, int, two nvarchar, decimal(18,4),
// float, bit, datetime2, date, uniqueidentifier and a mostly-NULL nvarchar.
// The values are a function of the key, so every run moves the same data.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "BenchRow.h"

namespace {

namespace bench = stilbrook::bench;

constexpr const char* kColumns =
    "(id int PRIMARY KEY, qty bigint, units int, name nvarchar(40), city nvarchar(40), "
    "price \"decimal blob(18,4)\", ratio float, active bit, created \"datetime2(3)\", day date, "
    "guid uniqueidentifier, note nvarchar(100))";

void Check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

void BindText(sqlite3_stmt* insert, int column, const char* format, auto... values) {
    char text[96];
    std::snprintf(text, sizeof text, format, values...);
    sqlite3_bind_text(insert, column, text, -1, SQLITE_TRANSIENT);
}

void BindRow(sqlite3_stmt* insert, long id) {
    const bench::TBenchRow row = bench::MakeBenchRow(id);
    sqlite3_bind_int64(insert, 1, row.id);
    sqlite3_bind_int64(insert, 2, row.qty);
    sqlite3_bind_int64(insert, 3, row.units);
    sqlite3_bind_text(insert, 4, row.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 5, row.city, -1, SQLITE_STATIC);
    BindText(insert, 6, "%ld.%04ld", row.priceUnits / 10000, row.priceUnits % 10000);
    sqlite3_bind_double(insert, 7, row.ratio);
    sqlite3_bind_int(insert, 8, static_cast<int>(row.active));
    const bench::TBenchTime& c = row.created;
    BindText(insert, 9, "%04d-%02d-%02d %02d:%02d:%02d.%03d", c.year, c.month, c.day, c.hour, c.minute, c.second,
             c.millisecond);
    BindText(insert, 10, "%04d-%02d-%02d", row.day.year, row.day.month, row.day.day);
    sqlite3_bind_text(insert, 11, row.guid.c_str(), -1, SQLITE_TRANSIENT);
    if (row.note) {
        sqlite3_bind_text(insert, 12, row.note->c_str(), -1, SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_null(insert, 12);
    }
}

void CreateTable(sqlite3* db, const std::string& name, long rows) {
    Check(sqlite3_exec(db, ("CREATE TABLE " + name + " " + kColumns).c_str(), nullptr, nullptr, nullptr), db);
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, ("INSERT INTO " + name + " VALUES (?,?,?,?,?,?,?,?,?,?,?,?)").c_str(), -1, &insert,
                             nullptr),
          db);
    for (long id = 1; id <= rows; ++id) {
        BindRow(insert, id);
        Check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
}

long Number(const char* text) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0) throw std::invalid_argument(std::string("not a count: ") + text);
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: bench_make_tables DIR ROWS [PARTS PART_ROWS]\n");
        return 2;
    }
    try {
        const long rows = Number(argv[2]);
        const long parts = argc == 5 ? Number(argv[3]) : 0;
        const long partRows = argc == 5 ? Number(argv[4]) : 0;
        std::filesystem::path folder = std::filesystem::path(argv[1]) / "Bench";
        std::filesystem::create_directories(folder);
        std::filesystem::remove(folder / "dbo.sqlite");
        sqlite3* db = nullptr;
        Check(sqlite3_open((folder / "dbo.sqlite").c_str(), &db), db);
        Check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; BEGIN", nullptr, nullptr, nullptr), db);
        CreateTable(db, "Big", rows);
        for (long part = 1; part <= parts; ++part) {
            char name[32];
            std::snprintf(name, sizeof name, "Part%02ld", part);
            CreateTable(db, name, partRows);
        }
        Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        sqlite3_close(db);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_make_tables: %s\n", error.what());
        return 1;
    }
    return 0;
}
