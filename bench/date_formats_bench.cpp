// Detection runs once per field, parsing once per value: the second is the
// one that must stay far below a microsecond.
#include <benchmark/benchmark.h>

#include <string>

#include "parsing/DateFormatParser.h"
#include "parsing/ShellDateText.h"
#include "platform/LocaleInfo.h"

namespace stilbrook {
namespace {

struct TWriterDate {
    const char* Layout;
    const char* Value;
};

// The layouts whose names the writer accepts as dates, with a value of each.
const TWriterDate kWriterDates[] = {
    {"yyyy-mm-ddThh24:mi:ss", "2021-03-04T05:06:07"},
    {"yyyy-mm-ddThh24:mi:ss.fff", "2021-03-04T05:06:07.123"},
    {"yyyy-mm-ddThh24:mi:ss.ffffff", "2021-03-04T05:06:07.123456"},
    {"yyyy-mm-ddThh24:mi:ssZ", "2021-03-04T05:06:07Z"},
    {"yyyy-mm-ddThh24:mi:ss.fffZ", "2021-03-04T05:06:07.123Z"},
    {"yyyy-mm-ddThh24:mi:ss.ffffffZ", "2021-03-04T05:06:07.123456Z"},
    {"yyyy-mm-ddThh24:mi:ssTZR", "2021-03-04T05:06:07+01:00"},
    {"yyyy-mm-ddThh24:mi:ss.fffTZR", "2021-03-04T05:06:07.123+01:00"},
    {"yyyy-mm-dd hh24:mi:ssTZR", "2021-03-04 05:06:07+01:00"},
    {"yyyy-mm-dd hh24:mi:ss.ffffffTZR", "2021-03-04 05:06:07.123456+01:00"},
    {"yyyy-mm-dd hh24:mi:ss.fffffff TZR", "2021-03-04 05:06:07.1234567 +01:00"},
    {"yyyy-mm-dd hh24:mi:ss UTC", "2021-03-04 05:06:07 UTC"},
};

void DetectFormat(benchmark::State& state, const TWriterDate& date) {
    TDateFormatParser parser(TLocaleInfo::Classic());
    if (parser.DetectFormat(date.Value) != date.Layout) {
        state.SkipWithError("value detects as another layout");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.DetectFormat(date.Value));
    }
    state.SetItemsProcessed(state.iterations());
}

void ParseWithFormat(benchmark::State& state, const TWriterDate& date) {
    TDateFormatParser parser(TLocaleInfo::Classic());
    const std::string layout = parser.DetectFormat(date.Value);
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.ParseWithFormat(date.Value, layout));
    }
    state.SetItemsProcessed(state.iterations());
}

void ParseIsoDate(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseIsoDateText(R"(ISODate("2021-03-04T05:06:07.123+01:00"))"));
    }
    state.SetItemsProcessed(state.iterations());
}

void RegisterAll() {
    for (const TWriterDate& date : kWriterDates) {
        benchmark::RegisterBenchmark((std::string("Detect/") + date.Layout).c_str(), DetectFormat, date);
    }
    for (const TWriterDate& date : kWriterDates) {
        benchmark::RegisterBenchmark((std::string("Parse/") + date.Layout).c_str(), ParseWithFormat, date);
    }
    benchmark::RegisterBenchmark("ParseIsoDateText", ParseIsoDate);
}

}  // namespace
}  // namespace stilbrook

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    stilbrook::RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
