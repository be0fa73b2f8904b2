// Writes the tables of the embedding benchmark (bench/embed_run.sh) into
// tds-test-server's storage. The server's own DDL translation makes the
// tables, so their primary keys and foreign keys are recorded as a CREATE
// TABLE sent to the server would record them; the rows then go straight into
// the SQLite file, far faster than inserting them through the server:
//
//   bench_make_embed_tables DIR ORDERS
//
// DIR/Bench/dbo.sqlite (made anew) gets dbo.customers with ORDERS/10 rows (at
// least one), dbo.orders with ORDERS rows, each order's customer spread over
// all of them, and dbo.order_items with 1 to 9 lines per order: two orders
// next to each other have 10 between them, so an even ORDERS gives exactly
// 5 lines per order. An order's total is the sum of its lines. The values
// are a function of the keys, so every run moves the same data.
//
// Prints "ORDERS LINES CUSTOMERS": the rows of the three tables.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "BenchRow.h"
#include "Database.h"
#include "DdlTranslator.h"
#include "SqlTokenizer.h"
#include "SqlTranslator.h"

namespace {

namespace bench = stilbrook::bench;
namespace tds = stilbrook::tds;

constexpr const char* kTables[] = {
    "create table dbo.customers (customer_id int primary key, name nvarchar(60), email varchar(80), "
    "city nvarchar(40), created datetime2(3))",
    "create table dbo.orders (order_id int primary key, customer_id int not null references dbo.customers, "
    "order_date datetime, status varchar(20), total decimal(12,2))",
    "create table dbo.order_items (order_id int not null references dbo.orders, line_no smallint not null, "
    "product varchar(20), quantity int, unit_price decimal(10,2), primary key (order_id, line_no))",
};
constexpr const char* kSurnames[] = {"Müller", "Sørensen", "Nowak", "Dubois", "García", "Øberg", "Çelik", "Rossi"};
constexpr const char* kStatuses[] = {"new", "paid", "shipped", "delivered", "cancelled"};

/// One prepared INSERT, run once per row through the connection that holds
/// the schema file attached.
class TInsert {
public:
    TInsert(const tds::Database& db, const char* sql) : db_(db), statement_(db.Prepare(sql)) {}

    void Integer(int column, long value) { sqlite3_bind_int64(statement_.get(), column, value); }
    void Text(int column, const char* format, auto... values) {
        char text[96];
        std::snprintf(text, sizeof text, format, values...);
        sqlite3_bind_text(statement_.get(), column, text, -1, SQLITE_TRANSIENT);
    }
    void Run() {
        if (sqlite3_step(statement_.get()) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_.Handle()));
        sqlite3_reset(statement_.get());
    }

private:
    const tds::Database& db_;
    tds::Statement statement_;
};

/// The number of lines of an order: 5 + d for the first of a pair, 5 - d
/// for the second, d from -4 to 4.
long LineCount(long order) {
    const unsigned long pair = static_cast<unsigned long>(order + 1) / 2;
    const long d = static_cast<long>((pair * 2654435761UL >> 7) % 9) - 4;
    return order % 2 == 1 ? 5 + d : 5 - d;
}

long Quantity(long order, long line) { return 1 + (order + line * 3) % 20; }
long UnitCents(long order, long line) { return 99 + (order * 13 + line * 101) % 50000; }

void WriteCustomers(const tds::Database& db, long customers) {
    TInsert insert(db, "INSERT INTO dbo.customers VALUES (?1, ?2, ?3, ?4, ?5)");
    for (long id = 1; id <= customers; ++id) {
        insert.Integer(1, id);
        insert.Text(2, "%s %ld", kSurnames[id % 8], id);
        insert.Text(3, "customer%ld@example.com", id);
        insert.Text(4, "%s", bench::kCities[id * 3 % 8]);
        insert.Text(5, "%04ld-%02ld-%02ld %02ld:%02ld:%02ld.%03ld", 2015 + id % 10, id % 12 + 1, id % 28 + 1, id % 24,
                    id * 7 % 60, id * 13 % 60, id % 1000);
        insert.Run();
    }
}

/// Writes the orders and their lines; returns the number of lines.
long WriteOrders(const tds::Database& db, long orders, long customers) {
    TInsert order(db, "INSERT INTO dbo.orders VALUES (?1, ?2, ?3, ?4, ?5)");
    TInsert item(db, "INSERT INTO dbo.order_items VALUES (?1, ?2, ?3, ?4, ?5)");
    long lines = 0;
    for (long id = 1; id <= orders; ++id) {
        long totalCents = 0;
        const long count = LineCount(id);
        for (long line = 1; line <= count; ++line) {
            item.Integer(1, id);
            item.Integer(2, line);
            item.Text(3, "SKU-%05ld", (id * 31 + line * 17) % 20000);
            item.Integer(4, Quantity(id, line));
            item.Text(5, "%ld.%02ld", UnitCents(id, line) / 100, UnitCents(id, line) % 100);
            item.Run();
            totalCents += Quantity(id, line) * UnitCents(id, line);
        }
        lines += count;
        order.Integer(1, id);
        order.Integer(2, id * 7919 % customers + 1);
        order.Text(3, "%04ld-%02ld-%02ld %02ld:%02ld:%02ld", 2021 + id % 4, id % 12 + 1, id * 5 % 28 + 1, id % 24,
                   id * 11 % 60, id * 17 % 60);
        order.Text(4, "%s", kStatuses[id * 31 % 5]);
        order.Text(5, "%ld.%02ld", totalCents / 100, totalCents % 100);
        order.Run();
    }
    return lines;
}

long Number(const char* text) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0) throw std::invalid_argument(std::string("not a count: ") + text);
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_make_embed_tables DIR ORDERS\n");
        return 2;
    }
    try {
        const long orders = Number(argv[2]);
        const long customers = std::max(1L, orders / 10);
        const std::filesystem::path root(argv[1]);
        std::filesystem::create_directories(root / "Bench");
        std::filesystem::remove(root / "Bench" / "dbo.sqlite");
        tds::Database db(root);
        db.Use("Bench", true);
        const tds::SqlTranslator expressions({db.Name(), 0});
        for (const char* table : kTables) {
            auto statements = tds::DdlTranslator(db, expressions).Translate(tds::SqlTokenizer::Tokenize(table));
            if (!statements) throw std::runtime_error(std::string("not DDL: ") + table);
            for (const auto& sql : *statements) db.Exec(sql);
        }
        db.Exec("BEGIN");
        WriteCustomers(db, customers);
        const long lines = WriteOrders(db, orders, customers);
        db.Exec("COMMIT");
        std::printf("%ld %ld %ld\n", orders, lines, customers);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_make_embed_tables: %s\n", error.what());
        return 1;
    }
    return 0;
}
