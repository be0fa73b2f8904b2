// What the MongoDB writer spends typing one row of text values into its
// document (no server: BeginRecord and SetValue only). After the first row
// every value costs one conversion of its field's cached kind.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "mongo/MongoWriter.h"

namespace stilbrook {
namespace {

/// One row of a typical order table, as the SQL Server reader renders it.
const std::vector<std::string> kFields{"id", "customer", "status", "total", "weight", "ordered", "paid", "code"};
const std::vector<std::string> kRow{"1234567",  "Anna Berg",  "delivered",
                                    "199.95",   "2.5",        "2021-03-04T05:06:07.123",
                                    "true",     "007"};

/// The SQL kinds of those columns, as the reader reports them.
const std::vector<TColumnKind> kKinds{TColumnKind::Integer, TColumnKind::Text,    TColumnKind::Text,
                                      TColumnKind::Decimal, TColumnKind::Float,   TColumnKind::DateTime,
                                      TColumnKind::Bit,     TColumnKind::Text};

void TypeRows(benchmark::State& state, const std::vector<TColumnKind>& kinds) {
    TMongoWriter writer;
    writer.SetDecimalSeparator('.');
    writer.SetCollection("orders");
    writer.SetFieldNames(kFields);
    writer.SetColumnKinds(kinds);
    for (auto _ : state) {
        writer.BeginRecord();
        for (std::size_t i = 0; i < kRow.size(); ++i) writer.SetValue(static_cast<int>(i), kRow[i]);
        benchmark::DoNotOptimize(writer.Document());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRow.size()));
}
// Typed by the text alone (no kinds), and by the columns' SQL kinds.
BENCHMARK_CAPTURE(TypeRows, ByText, std::vector<TColumnKind>{});
BENCHMARK_CAPTURE(TypeRows, BySqlKind, kKinds);

}  // namespace
}  // namespace stilbrook

BENCHMARK_MAIN();
