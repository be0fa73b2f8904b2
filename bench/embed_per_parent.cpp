// The per-parent way of the embedding benchmark (bench/embed_run.sh): the
// documents of dbo.orders with their lines[] and customer{}, made by asking
// the server once per order for its lines and once for its customer, as a
// hand-written loader would. The orders come 1,000 at a time in key order;
// for each one a prepared statement reads its lines (in line order) and
// another its customer, through unixODBC + FreeTDS; the documents go in
// through libmongoc 1,000 at a time, ordered, with the types Stilbrook
// gives these columns (integers as int64, decimals as double, date-times as
// UTC dates), as Stilbrook embeds them: each line without its order_id, the
// customer with its own key.
//
//   bench_embed_per_parent SQL_PORT MONGO_PORT ORDERS COLLECTION
//                                   (password in STILBROOK_MSSQL_PASSWORD)
//
// Empties bench.COLLECTION first, stores the first ORDERS orders and prints
// the number of documents stored.
#include <mongoc/mongoc.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so";
constexpr long kBatch = 1000;
constexpr SQLLEN kTextBytes = 256;  // the widest text of these tables in UTF-8, with room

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

/// Closes the connection before its handle goes.
struct Disconnect {
    void operator()(void* dbc) const { SQLDisconnect(dbc); }
};

struct ClientFree {
    void operator()(mongoc_client_t* client) const { mongoc_client_destroy(client); }
};
struct CollectionFree {
    void operator()(mongoc_collection_t* collection) const { mongoc_collection_destroy(collection); }
};
struct BsonFree {
    void operator()(bson_t* document) const { bson_destroy(document); }
};
using Bson = std::unique_ptr<bson_t, BsonFree>;

/// Decimals come as text and become the nearest double, as Stilbrook reads them.
enum class TKind { Integer, Decimal, Time, Text };

struct TColumn {
    const char* name;
    TKind kind;
};

/// One result column's bound buffer.
struct TCell {
    SQLBIGINT integer = 0;
    SQL_TIMESTAMP_STRUCT time{};
    char text[kTextBytes]{};
    SQLLEN length = 0;
};

int64_t Milliseconds(const SQL_TIMESTAMP_STRUCT& t) {
    std::tm parts{};
    parts.tm_year = t.year - 1900;
    parts.tm_mon = t.month - 1;
    parts.tm_mday = t.day;
    parts.tm_hour = t.hour;
    parts.tm_min = t.minute;
    parts.tm_sec = t.second;
    return static_cast<int64_t>(timegm(&parts)) * 1000 + t.fraction / 1000000;
}

/// A statement prepared once with one bigint parameter, run many times,
/// its row fetched into typed buffers.
class TQuery {
public:
    TQuery(SQLHDBC dbc, std::string sql, std::vector<TColumn> columns)
        : stmt_(Allocate(SQL_HANDLE_STMT, dbc)), sql_(std::move(sql)), columns_(std::move(columns)),
          cells_(columns_.size()) {
        Check(SQLPrepare(stmt_.get(), reinterpret_cast<SQLCHAR*>(sql_.data()), SQL_NTS), "prepare");
        Check(SQLBindParameter(stmt_.get(), 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &key_, 0, nullptr),
              "bind the parameter of");
        for (size_t c = 0; c < columns_.size(); ++c) {
            const auto column = static_cast<SQLUSMALLINT>(c + 1);
            TCell& cell = cells_[c];
            switch (columns_[c].kind) {
                case TKind::Integer:
                    SQLBindCol(stmt_.get(), column, SQL_C_SBIGINT, &cell.integer, 0, &cell.length);
                    break;
                case TKind::Time:
                    SQLBindCol(stmt_.get(), column, SQL_C_TYPE_TIMESTAMP, &cell.time, 0, &cell.length);
                    break;
                case TKind::Decimal:
                case TKind::Text:
                    SQLBindCol(stmt_.get(), column, SQL_C_CHAR, cell.text, kTextBytes, &cell.length);
                    break;
            }
        }
    }

    void Execute(SQLBIGINT key) {
        key_ = key;
        Check(SQLExecute(stmt_.get()), "run");
    }
    /// The next row into the buffers; false (and the result closed) after the last.
    bool Fetch() {
        SQLRETURN rc = SQLFetch(stmt_.get());
        if (rc == SQL_NO_DATA) {
            Close();
            return false;
        }
        Check(rc, "fetch from");
        return true;
    }
    void Close() { SQLFreeStmt(stmt_.get(), SQL_CLOSE); }

    SQLBIGINT Integer(size_t column) const { return cells_[column].integer; }
    /// Appends the row to a document, its fields named as the columns.
    void AppendTo(bson_t* document) const {
        for (size_t c = 0; c < columns_.size(); ++c) {
            const TCell& cell = cells_[c];
            const char* name = columns_[c].name;
            if (cell.length == SQL_NULL_DATA) {
                BSON_APPEND_NULL(document, name);
                continue;
            }
            switch (columns_[c].kind) {
                case TKind::Integer: BSON_APPEND_INT64(document, name, cell.integer); break;
                case TKind::Decimal: BSON_APPEND_DOUBLE(document, name, std::strtod(cell.text, nullptr)); break;
                case TKind::Time: BSON_APPEND_DATE_TIME(document, name, Milliseconds(cell.time)); break;
                case TKind::Text:
                    bson_append_utf8(document, name, -1, cell.text, static_cast<int>(cell.length));
                    break;
            }
        }
    }

private:
    void Check(SQLRETURN rc, const char* what) const {
        if (!SQL_SUCCEEDED(rc)) throw std::runtime_error(std::string("cannot ") + what + ": " + sql_);
    }

    Handle stmt_;
    std::string sql_;
    std::vector<TColumn> columns_;
    std::vector<TCell> cells_;
    SQLBIGINT key_ = 0;
};

/// One order waiting for its lines and customer.
struct TParent {
    Bson document;
    SQLBIGINT orderId;
    SQLBIGINT customerId;
};

class TPerParentLoad {
public:
    TPerParentLoad(const std::string& sqlPort, const std::string& mongoPort, const std::string& collection)
        : env_(Allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE)) {
        SQLSetEnvAttr(env_.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        dbc_ = Allocate(SQL_HANDLE_DBC, env_.get());
        const char* password = std::getenv("STILBROOK_MSSQL_PASSWORD");
        std::string connect = std::string("DRIVER=") + kDriver + ";SERVER=127.0.0.1;PORT=" + sqlPort +
                              ";UID=sa;PWD=" + (password ? password : "") +
                              ";DATABASE=Bench;TDS_Version=7.4;ClientCharset=UTF-8";
        if (!SQL_SUCCEEDED(SQLDriverConnect(dbc_.get(), nullptr, reinterpret_cast<SQLCHAR*>(connect.data()),
                                            SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
            throw std::runtime_error("cannot log on to port " + sqlPort);
        connected_.reset(dbc_.get());
        orders_ = std::make_unique<TQuery>(
            dbc_.get(),
            "select top " + std::to_string(kBatch) +
                " order_id, customer_id, order_date, status, total from dbo.orders where order_id > ? "
                "order by order_id",
            std::vector<TColumn>{{"order_id", TKind::Integer}, {"customer_id", TKind::Integer},
                                 {"order_date", TKind::Time}, {"status", TKind::Text}, {"total", TKind::Decimal}});
        lines_ = std::make_unique<TQuery>(
            dbc_.get(),
            "select line_no, product, quantity, unit_price from dbo.order_items where order_id = ? order by line_no",
            std::vector<TColumn>{{"line_no", TKind::Integer}, {"product", TKind::Text}, {"quantity", TKind::Integer},
                                 {"unit_price", TKind::Decimal}});
        customer_ = std::make_unique<TQuery>(
            dbc_.get(), "select customer_id, name, email, city, created from dbo.customers where customer_id = ?",
            std::vector<TColumn>{{"customer_id", TKind::Integer}, {"name", TKind::Text}, {"email", TKind::Text},
                                 {"city", TKind::Text}, {"created", TKind::Time}});

        client_.reset(mongoc_client_new(("mongodb://127.0.0.1:" + mongoPort + "/").c_str()));
        if (!client_) throw std::runtime_error("bad port " + mongoPort);
        collection_.reset(mongoc_client_get_collection(client_.get(), "bench", collection.c_str()));
        bson_error_t error;
        mongoc_collection_drop(collection_.get(), &error);  // absent is fine
    }

    /// Stores the first `orders` orders; returns the number of documents stored.
    long Run(long orders) {
        SQLBIGINT last = 0;
        for (long done = 0; done < orders;) {
            std::vector<TParent> parents = ReadOrders(last, std::min(kBatch, orders - done));
            if (parents.empty()) break;
            for (TParent& parent : parents) {
                AppendLines(parent);
                AppendCustomer(parent);
            }
            Insert(parents);
            last = parents.back().orderId;
            done += static_cast<long>(parents.size());
        }
        bson_t everything = BSON_INITIALIZER;
        bson_error_t error;
        const int64_t stored = mongoc_collection_count_documents(collection_.get(), &everything, nullptr, nullptr,
                                                                 nullptr, &error);
        if (stored < 0) throw std::runtime_error(error.message);
        return static_cast<long>(stored);
    }

private:
    std::vector<TParent> ReadOrders(SQLBIGINT after, long count) {
        std::vector<TParent> parents;
        orders_->Execute(after);
        // Read to the end: a result left open would be cancelled, one more round trip.
        while (orders_->Fetch()) {
            if (static_cast<long>(parents.size()) == count) continue;
            Bson document(bson_new());
            bson_oid_t oid;
            bson_oid_init(&oid, nullptr);
            BSON_APPEND_OID(document.get(), "_id", &oid);
            orders_->AppendTo(document.get());
            parents.push_back({std::move(document), orders_->Integer(0), orders_->Integer(1)});
        }
        return parents;
    }

    void AppendLines(TParent& parent) {
        bson_t lines;
        BSON_APPEND_ARRAY_BEGIN(parent.document.get(), "lines", &lines);
        lines_->Execute(parent.orderId);
        for (uint32_t i = 0; lines_->Fetch(); ++i) {
            const char* key = nullptr;
            char digits[16];
            bson_uint32_to_string(i, &key, digits, sizeof digits);
            bson_t line;
            BSON_APPEND_DOCUMENT_BEGIN(&lines, key, &line);
            lines_->AppendTo(&line);
            bson_append_document_end(&lines, &line);
        }
        bson_append_array_end(parent.document.get(), &lines);
    }

    void AppendCustomer(TParent& parent) {
        customer_->Execute(parent.customerId);
        if (!customer_->Fetch()) {
            BSON_APPEND_NULL(parent.document.get(), "customer");
            return;
        }
        bson_t customer;
        BSON_APPEND_DOCUMENT_BEGIN(parent.document.get(), "customer", &customer);
        customer_->AppendTo(&customer);
        bson_append_document_end(parent.document.get(), &customer);
        while (customer_->Fetch()) {
            // the end of the result (a key has one row): closing it earlier would cancel it
        }
    }

    void Insert(const std::vector<TParent>& parents) {
        std::vector<const bson_t*> pointers;
        for (const TParent& parent : parents) pointers.push_back(parent.document.get());
        Bson options(BCON_NEW("validate", BCON_BOOL(false)));
        bson_error_t error;
        if (!mongoc_collection_insert_many(collection_.get(), pointers.data(), pointers.size(), options.get(),
                                           nullptr, &error))
            throw std::runtime_error(error.message);
    }

    // Declared in the order their lifetimes need: statements before the
    // connection, the connection before its environment, the collection
    // before its client.
    Handle env_;
    Handle dbc_;
    std::unique_ptr<void, Disconnect> connected_;
    std::unique_ptr<TQuery> orders_;
    std::unique_ptr<TQuery> lines_;
    std::unique_ptr<TQuery> customer_;
    std::unique_ptr<mongoc_client_t, ClientFree> client_;
    std::unique_ptr<mongoc_collection_t, CollectionFree> collection_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_embed_per_parent SQL_PORT MONGO_PORT ORDERS COLLECTION\n");
        return 2;
    }
    mongoc_init();
    int status = 0;
    try {
        TPerParentLoad load(argv[1], argv[2], argv[4]);
        std::printf("%ld\n", load.Run(std::atol(argv[3])));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_embed_per_parent: %s\n", error.what());
        status = 1;
    }
    mongoc_cleanup();
    return status;
}
