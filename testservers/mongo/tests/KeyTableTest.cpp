// The unique-index table against std::map as a reference, through growth,
// erasure and reuse of erased slots.
#include "KeyTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace stilbrook::mongoserver {
namespace {

TEST(KeyTableTest, AgreesWithAReferenceMapThroughInsertsAndErasures) {
    KeyTable table;
    std::map<std::string, uint64_t> reference;
    std::mt19937 random(12345);
    auto keyOf = [](uint32_t n) {
        // Short keys stay inside std::string; long ones do not.
        std::string key(n % 3 == 0 ? 1 : 20, 'k');
        key.append(std::to_string(n));
        return key;
    };
    uint64_t nextSeq = 1;
    for (int step = 0; step < 200000; ++step) {
        std::string key = keyOf(random() % 30000);
        auto known = reference.find(key);
        switch (random() % 3) {
            case 0:
            case 1: {
                bool inserted = table.Insert(key, nextSeq);
                ASSERT_EQ(inserted, known == reference.end()) << key;
                if (inserted) reference[key] = nextSeq;
                ++nextSeq;
                break;
            }
            default: {
                // Erasing under the wrong position must leave the entry alone.
                uint64_t seq = known == reference.end() ? 1 : known->second + (random() % 2);
                table.Erase(key, seq);
                if (known != reference.end() && known->second == seq) reference.erase(known);
            }
        }
        ASSERT_EQ(table.Size(), reference.size());
    }
    for (uint32_t n = 0; n < 30000; ++n) {
        auto known = reference.find(keyOf(n));
        ASSERT_EQ(table.Find(keyOf(n)), known == reference.end() ? 0 : known->second) << keyOf(n);
    }
}

}  // namespace
}  // namespace stilbrook::mongoserver
