// The Node.js tedious driver, an implementation independent of FreeTDS,
// runs tedious_check.js against the server; the script exits 0 only when
// every value it wrote came back equal.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TdsTestServer.h"

namespace stilbrook::tds::testing {
namespace {

// Every test starts its own server and hands RunNode a mode name, which becomes one shell command
// running the script; the exit status and the combined output come back in an Outcome. Tests
// require both status 0 and the mode's "ok" text, so a script that ended early with 0 would still
// fail. The output is streamed into each failure message.
struct Outcome {
    int status;
    std::string output;
};

Outcome RunNode(const TdsTestServer& server, const std::string& mode) {
    std::string command = std::string("NODE_PATH=") + STILBROOK_SOURCE_DIR + "/testservers/node/node_modules node " +
                          TDS_TESTS_DIR + "/tedious_check.js " + std::to_string(server.Port()) + " " +
                          TdsTestServer::kUser + " '" + TdsTestServer::kPassword + "' " + mode + " 2>&1";
    // Status -1 stands for "no exit code": popen failed, or the process did not exit normally.
    Outcome o{-1, ""};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return o;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) o.output.append(buf, n);
    // pclose waits for the command and returns a wait status, which has to be unpacked to get the
    // exit code.
    int status = ::pclose(pipe);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

TEST(TediousClient, EveryTypeRoundTripsThroughTedious) {
    TdsTestServer server;
    Outcome o = RunNode(server, "types");
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("types ok"), std::string::npos) << o.output;
}

TEST(TediousClient, ResultSetsErrorsAndCatalogThroughTedious) {
    TdsTestServer server;
    Outcome o = RunNode(server, "batch");
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("batch ok"), std::string::npos) << o.output;
}

// RunNode passes the correct password in this mode too, and status 0 is still what counts as a
// pass.
TEST(TediousClient, WrongPasswordGivesLoginFailed) {
    TdsTestServer server;
    Outcome o = RunNode(server, "badlogin");
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("badlogin ok"), std::string::npos) << o.output;
}

}  // namespace
}  // namespace stilbrook::tds::testing
