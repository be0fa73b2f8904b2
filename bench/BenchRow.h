// One row of the benchmark tables, as a function of its key, so the table
// written into the test server and the documents of the raw insert limit are
// the same data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace stilbrook::bench {

inline constexpr const char* kCities[] = {"Zürich", "Lisboa", "Kraków", "Genève",
                                          "Ålesund", "Málaga", "Tromsø", "Łódź"};

/// A date and time of day with milliseconds.
struct TBenchTime {
    int year, month, day, hour, minute, second, millisecond;
};

struct TBenchRow {
    long id;
    long qty;
    long units;
    std::string name;
    const char* city;
    long priceUnits;     ///< the decimal(18,4) price times 10,000
    double ratio;
    bool active;
    TBenchTime created;  ///< datetime2(3)
    TBenchTime day;      ///< date: the time of day is zero
    std::string guid;    ///< upper-case, hyphenated
    std::optional<std::string> note;
};

inline TBenchRow MakeBenchRow(long id) {
    char text[96];
    TBenchRow row{};
    row.id = id;
    row.qty = id * 7919 % 10000000000L - 5000000000L;
    row.units = id % 1000;
    std::snprintf(text, sizeof text, "customer %ld", id % 50000);
    row.name = text;
    row.city = kCities[id % 8];
    row.priceUnits = id % 1000000 * 10000 + id * 37 % 10000;
    row.ratio = static_cast<double>(id) / 7.0;
    row.active = id % 3 == 0;
    row.created = {static_cast<int>(2000 + id % 25), static_cast<int>(id % 12 + 1), static_cast<int>(id % 28 + 1),
                   static_cast<int>(id % 24), static_cast<int>(id % 60), static_cast<int>(id * 7 % 60),
                   static_cast<int>(id % 1000)};
    row.day = {static_cast<int>(2000 + id % 25), static_cast<int>(id * 5 % 12 + 1), static_cast<int>(id * 3 % 28 + 1),
               0, 0, 0, 0};
    const unsigned long mixed = static_cast<unsigned long>(id) * 2654435761UL;
    const unsigned long node = static_cast<unsigned long>(id) * 40503UL & 0xFFFFFFFFFFFFUL;
    std::snprintf(text, sizeof text, "%08lX-%04lX-4%03lX-8%03lX-%012lX", mixed & 0xFFFFFFFFUL, id & 0xFFFFUL,
                  mixed >> 20 & 0xFFFUL, id >> 4 & 0xFFFUL, node);
    row.guid = text;
    if (id % 20 == 0) {
        std::snprintf(text, sizeof text, "checked by hand on visit %ld", id / 20);
        row.note = text;
    }
    return row;
}

}  // namespace stilbrook::bench
