// The write limit of the whole-run benchmark: the documents Stilbrook makes of
// the benchmark table, built straight from their typed values (no text, no
// parsing) and inserted through libmongoc 1,000 at a time, ordered, without
// the driver's document check. No program that writes them through this
// driver one batch at a time can be faster.
//
//   bench_limit_insert MONGO_PORT ROWS COLLECTION
//
// Empties bench.COLLECTION first and prints the number of documents stored.
#include <mongoc/mongoc.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchRow.h"

namespace {

namespace bench = stilbrook::bench;
constexpr long kBatch = 1000;

struct ClientFree {
    void operator()(mongoc_client_t* client) const { mongoc_client_destroy(client); }
};
struct CollectionFree {
    void operator()(mongoc_collection_t* collection) const { mongoc_collection_destroy(collection); }
};
struct ContextFree {
    void operator()(bson_context_t* context) const { bson_context_destroy(context); }
};

int64_t Milliseconds(const bench::TBenchTime& t) {
    std::tm parts{};
    parts.tm_year = t.year - 1900;
    parts.tm_mon = t.month - 1;
    parts.tm_mday = t.day;
    parts.tm_hour = t.hour;
    parts.tm_min = t.minute;
    parts.tm_sec = t.second;
    return static_cast<int64_t>(timegm(&parts)) * 1000 + t.millisecond;
}

void AppendUuid(bson_t* document, const std::string& text) {
    uint8_t bytes[16];
    size_t n = 0;
    for (size_t i = 0; i + 1 < text.size() && n < sizeof bytes; ++i) {
        if (text[i] == '-') continue;
        bytes[n++] = static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16));
        ++i;
    }
    BSON_APPEND_BINARY(document, "guid", BSON_SUBTYPE_UUID, bytes, sizeof bytes);
}

void AppendRow(bson_t* document, bson_context_t* context, long id) {
    const bench::TBenchRow row = bench::MakeBenchRow(id);
    bson_oid_t oid;
    bson_oid_init(&oid, context);
    BSON_APPEND_OID(document, "_id", &oid);
    BSON_APPEND_INT64(document, "id", row.id);
    BSON_APPEND_INT64(document, "qty", row.qty);
    BSON_APPEND_INT64(document, "units", row.units);
    BSON_APPEND_UTF8(document, "name", row.name.c_str());
    BSON_APPEND_UTF8(document, "city", row.city);
    BSON_APPEND_DOUBLE(document, "price", static_cast<double>(row.priceUnits) / 10000.0);
    BSON_APPEND_DOUBLE(document, "ratio", row.ratio);
    BSON_APPEND_BOOL(document, "active", row.active);
    BSON_APPEND_DATE_TIME(document, "created", Milliseconds(row.created));
    BSON_APPEND_DATE_TIME(document, "day", Milliseconds(row.day));
    AppendUuid(document, row.guid);
    if (row.note) {
        BSON_APPEND_UTF8(document, "note", row.note->c_str());
    } else {
        BSON_APPEND_NULL(document, "note");
    }
}

long InsertAll(const std::string& port, long rows, const std::string& name) {
    std::unique_ptr<mongoc_client_t, ClientFree> client(
        mongoc_client_new(("mongodb://127.0.0.1:" + port + "/").c_str()));
    if (!client) throw std::runtime_error("bad port " + port);
    std::unique_ptr<mongoc_collection_t, CollectionFree> collection(
        mongoc_client_get_collection(client.get(), "bench", name.c_str()));
    std::unique_ptr<bson_context_t, ContextFree> context(bson_context_new(BSON_CONTEXT_NONE));
    bson_error_t error;
    mongoc_collection_drop(collection.get(), &error);  // absent is fine
    bson_t* options = BCON_NEW("validate", BCON_BOOL(false));
    std::vector<bson_t> documents(kBatch);
    std::vector<const bson_t*> pointers(kBatch);
    for (long first = 1; first <= rows; first += kBatch) {
        const long count = std::min(kBatch, rows - first + 1);
        for (long i = 0; i < count; ++i) {
            bson_init(&documents[i]);
            AppendRow(&documents[i], context.get(), first + i);
            pointers[i] = &documents[i];
        }
        const bool stored = mongoc_collection_insert_many(collection.get(), pointers.data(), count, options, nullptr,
                                                          &error);
        for (long i = 0; i < count; ++i) bson_destroy(&documents[i]);
        if (!stored) throw std::runtime_error(error.message);
    }
    bson_destroy(options);
    bson_t everything = BSON_INITIALIZER;
    const int64_t stored = mongoc_collection_count_documents(collection.get(), &everything, nullptr, nullptr,
                                                             nullptr, &error);
    if (stored < 0) throw std::runtime_error(error.message);
    return static_cast<long>(stored);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_limit_insert MONGO_PORT ROWS COLLECTION\n");
        return 2;
    }
    mongoc_init();
    int status = 0;
    try {
        std::printf("%ld\n", InsertAll(argv[1], std::atol(argv[2]), argv[3]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_limit_insert: %s\n", error.what());
        status = 1;
    }
    mongoc_cleanup();
    return status;
}
