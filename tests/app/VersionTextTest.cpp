#include <gtest/gtest.h>

#include "app/VersionText.h"

namespace stilbrook {
namespace {

TEST(VersionTextTest, OnlyALaterDottedNumberIsNewer) {
    struct Case {
        const char* offered;
        const char* running;
        bool newer;
    };
    const Case cases[] = {
        {"0.2.0", "0.1.0", true},
        {"0.1.10", "0.1.9", true},  // numbers, not text
        {"1", "0.9.9", true},
        {"0.1", "0.1.0", false},    // a missing part counts as 0
        {"0.1.0", "0.1.0", false},
        {"0.0.9", "0.1.0", false},
        {"", "0.1.0", false},
        {"<html>", "0.1.0", false},  // a page that is not a version
        {"1.2.", "0.1.0", false},
        {"1..2", "0.1.0", false},
        {"2.0-beta", "0.1.0", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TVersionText::IsNewer(c.offered, c.running), c.newer) << c.offered << " against " << c.running;
    }
}

}  // namespace
}  // namespace stilbrook
