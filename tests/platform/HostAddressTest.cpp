/*
 * Checks that the different ways of writing this machine's address collapse into one loopback name
 * with the port appended, and that other hosts keep their own name in lower case.
 */
#include <gtest/gtest.h>

#include "platform/HostAddress.h"

namespace stilbrook {
namespace {

TEST(HostAddressTest, EverySpellingOfAServerGivesOneName) {
    struct Case {
        std::string host;
        std::string expected;
    };
    const Case cases[] = {
        {"localhost", "loopback:27017"},
        {"LOCALHOST", "loopback:27017"},
        {"127.0.0.1", "loopback:27017"},
        {"127.1.2.3", "loopback:27017"},
        {"::1", "loopback:27017"},
        {"10.1.2.3", "10.1.2.3:27017"},
        {"fe80::1", "fe80::1:27017"},
        {"No-Such-Host.invalid", "no-such-host.invalid:27017"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CanonicalHostAddress(c.host, 27017), c.expected) << c.host;
    }
    // The port is part of the name, so two servers on one host stay distinct.
    EXPECT_NE(CanonicalHostAddress("localhost", 27017), CanonicalHostAddress("localhost", 27018));
}

}  // namespace
}  // namespace stilbrook
