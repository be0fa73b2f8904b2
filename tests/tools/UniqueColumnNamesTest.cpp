/*
 * Runs TUniqueColumnNames over a table of cases: each case feeds its names one by one into a fresh
 * object and compares the names handed back, in order, with the expected list. The object
 * remembers what it gave out, so the order of names within a case matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/UniqueColumnNames.h"

namespace stilbrook {
namespace {

using Names = std::vector<std::string>;

struct NamesCase {
    // Printed when a case fails, as the generated test names carry just an index.
    const char* What;
    int MaxLength;
    Names Given;
    Names Expected;
};

class UniqueColumnNamesTest : public ::testing::TestWithParam<NamesCase> {};

TEST_P(UniqueColumnNamesTest, GivesOutEachNameOnce) {
    const NamesCase& c = GetParam();
    TUniqueColumnNames names(c.MaxLength);
    Names given;
    for (const std::string& name : c.Given) given.push_back(names.Add(name));
    EXPECT_EQ(given, c.Expected) << c.What;
}

const std::string k128(128, 'x');
// 124 characters plus the four of "_001" fill the limit of 128 again.
const std::string k124(124, 'x');

// Worked example: in the passed-over case the second a_1 counts on to 2, finds a_002 taken and
// becomes a_003. With a limit of 8, customer is cut to cust so that cust_001 fits.
INSTANTIATE_TEST_SUITE_P(
    Cases, UniqueColumnNamesTest,
    ::testing::Values(
        NamesCase{"new names stay", 128, {"id", "name", "price"}, {"id", "name", "price"}},
        NamesCase{"a repeat gets the counter from 001", 128, {"id", "id"}, {"id", "id_001"}},
        NamesCase{"letter case does not make a name new", 128, {"Name", "NAME"}, {"Name", "NAME_001"}},
        NamesCase{"a third repeat takes the next free number", 128, {"id", "id", "id"}, {"id", "id_001", "id_002"}},
        NamesCase{"a numeric suffix is counted on", 128, {"qty_7", "qty_7"}, {"qty_7", "qty_008"}},
        NamesCase{"a counted-on number already taken is passed over",
                  128,
                  {"a_1", "a_002", "a_1"},
                  {"a_1", "a_002", "a_003"}},
        NamesCase{"a suffix that is not a number is part of the name", 128, {"ship_to", "ship_to"},
                  {"ship_to", "ship_to_001"}},
        NamesCase{"a name at the limit leaves room for the counter", 128, {k128, k128}, {k128, k124 + "_001"}},
        NamesCase{"a short limit cuts the repeated name", 8, {"customer", "customer"}, {"customer", "cust_001"}}),
    [](const ::testing::TestParamInfo<NamesCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace stilbrook
