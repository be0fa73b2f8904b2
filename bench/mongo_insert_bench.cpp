// Insert rate of mongo-test-server through libmongoc: 1,000,000 small
// documents in batches of 1,000. The server's CPU time is set against the
// client's (this process: building the documents and driving libmongoc), the
// measure of whether the test server stays out of the way.
//
// Usage: bench_mongo_insert [documents]   (default 1000000)
#include "TestServerProcess.h"

#include <mongoc/mongoc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kBatch = 1000;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

/// CPU seconds (user + system) a process has used so far.
double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

/// One small document, like a converted table row.
void FillRow(bson_t* doc, int64_t i) {
    bson_oid_t oid;
    bson_oid_init(&oid, nullptr);
    BSON_APPEND_OID(doc, "_id", &oid);
    BSON_APPEND_INT64(doc, "OrderId", i);
    BSON_APPEND_UTF8(doc, "Customer", "Customer name");
    BSON_APPEND_DOUBLE(doc, "Amount", static_cast<double>(i) * 0.25);
    BSON_APPEND_DATE_TIME(doc, "Placed", 1700000000000LL + i);
    BSON_APPEND_BOOL(doc, "Shipped", i % 2 == 0);
}

double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double InsertAll(mongoc_collection_t* collection, int64_t total) {
    auto start = std::chrono::steady_clock::now();
    std::vector<bson_t> docs(kBatch);
    std::vector<const bson_t*> pointers(kBatch);
    for (int64_t done = 0; done < total; done += kBatch) {
        for (int j = 0; j < kBatch; ++j) {
            bson_init(&docs[j]);
            FillRow(&docs[j], done + j);
            pointers[j] = &docs[j];
        }
        bson_error_t error;
        if (!mongoc_collection_insert_many(collection, pointers.data(), kBatch, nullptr, nullptr, &error)) {
            std::fprintf(stderr, "insert failed: %s\n", error.message);
            std::exit(1);
        }
        for (int j = 0; j < kBatch; ++j) bson_destroy(&docs[j]);
    }
    return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
    int64_t total = argc > 1 ? std::atoll(argv[1]) : 1000000;
    total = (total + kBatch - 1) / kBatch * kBatch;
    mongoc_init();
    stilbrook::testing::TestServerProcess server(
        stilbrook::testing::TestServerProcess::BuiltServer("mongo/mongo-test-server"), {});
    std::string uri = "mongodb://127.0.0.1:" + std::to_string(server.Port()) + "/";
    mongoc_client_t* client = mongoc_client_new(uri.c_str());
    mongoc_collection_t* collection = mongoc_client_get_collection(client, "bench", "rows");

    double serverCpuBefore = CpuSeconds(server.Pid());
    double clientCpuBefore = OwnCpuSeconds();
    double wall = InsertAll(collection, total);
    double clientCpu = OwnCpuSeconds() - clientCpuBefore;
    double serverCpu = CpuSeconds(server.Pid()) - serverCpuBefore;

    bson_error_t error;
    int64_t stored = mongoc_collection_estimated_document_count(collection, nullptr, nullptr, nullptr, &error);
    std::printf("documents     %lld in batches of %d, %lld stored\n", static_cast<long long>(total), kBatch,
                static_cast<long long>(stored));
    std::printf("insert rate   %.0f docs/s (%.2f s wall)\n", total / wall, wall);
    std::printf("client CPU    %.2f s\n", clientCpu);
    std::printf("server CPU    %.2f s = %.2f x the client's\n", serverCpu, serverCpu / clientCpu);

    mongoc_collection_destroy(collection);
    mongoc_client_destroy(client);
    mongoc_cleanup();
    return stored == total ? 0 : 1;
}
