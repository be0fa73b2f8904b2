// The Node.js MongoDB driver (an implementation independent of libmongoc)
// against mongo-test-server; the checks themselves live in node/driver-check.js.
#include "MongoTestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

namespace stilbrook::mongotest {
namespace {

// Runs a Node.js script as a child process against a fresh server and judges it by exit code and
// output. RunDriverCheck builds the shell command and collects both; each test wants exit code
// zero as well as the scenario's closing message. The fixture skips the tests without node, but
// fails them if node is there and the driver is not.
struct NodeRun {
    int exitCode = -1;
    std::string output;
};

NodeRun RunDriverCheck(int port, const std::string& scenario, const std::string& extraArgs = "") {
    // extraArgs reaches the shell as it stands, so callers must quote values with spaces, as the
    // auth test does.
    std::string command = std::string("NODE_PATH='") + MONGOTS_NODE_MODULES + "' '" + MONGOTS_NODE + "' '" +
                          MONGOTS_NODE_SCRIPTS + "/driver-check.js' " + std::to_string(port) + " " + scenario + " " +
                          extraArgs + " 2>&1";
    NodeRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    int status = ::pclose(pipe);
    // A script killed by a signal gives -1, the same value as a failed popen.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class NodeDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(MONGOTS_NODE).empty() || std::string(MONGOTS_NODE).find("NOTFOUND") != std::string::npos) {
            GTEST_SKIP() << "node is not installed";
        }
        ASSERT_TRUE(std::filesystem::exists(std::string(MONGOTS_NODE_MODULES) + "/mongodb/package.json"))
            << "the Node driver is missing: run scripts/setup.sh";
    }
};

TEST_F(NodeDriverTest, CrudCursorsDuplicateKeysAndTypes) {
    MongoServer server;
    auto run = RunDriverCheck(server.Port(), "crud");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("crud: all checks passed"), std::string::npos) << run.output;
}

TEST_F(NodeDriverTest, ScramLoginsSucceedAndFailAsExpected) {
    // The password itself holds a colon, so the login works only if the server splits the argument
    // at the first one.
    MongoServer server({"--auth", "node user:pa:ss,w=rd \xc3\xa4\xe2\x82\xac"});
    auto run = RunDriverCheck(server.Port(), "auth", "'node user' 'pa:ss,w=rd \xc3\xa4\xe2\x82\xac'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("auth: all checks passed"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace stilbrook::mongotest
