// Handshake and server facts as libmongoc sees them.
#include "MongoTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

#include <sys/wait.h>

namespace stilbrook::mongotest {
namespace {

// Starts mongo-test-server processes and checks what a libmongoc client or the shell gets back
// from them. The command-line tests launch their own processes, because they vary the arguments or
// end the process. The fixture's tests share one server, created before the first of them and
// deleted after the last, and each opens its own client. They only send commands that store
// nothing, so they can run in any order.
class HandshakeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new MongoServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    static MongoServer* server_;
};
MongoServer* HandshakeTest::server_ = nullptr;

TEST(HandshakeCommandLine, FirstLineNamesTheBoundPortAndStopSignalsExitZero) {
    for (int signal : {SIGTERM, SIGINT}) {
        MongoServer server;
        EXPECT_GT(server.Port(), 0);
        auto client = server.Connect();
        EXPECT_TRUE(RunCommand(client.get(), "admin", R"({"ping": 1})").ok);
        // The client is still connected here, so the server has to exit with status zero even
        // though a connection is open.
        ASSERT_EQ(::kill(server.Pid(), signal), 0);
        EXPECT_EQ(server.Stop(), 0) << "signal " << signal;  // reaps the exited process
    }
}

TEST(HandshakeCommandLine, BadCommandLinesAreRefusedWithExitCodeTwo) {
    const std::string server = testing::TestServerProcess::BuiltServer("mongo/mongo-test-server");
    // Each entry is pasted unquoted after the server path, so the shell splits it at spaces:
    // "--port 0 --auth nocolon" arrives as four arguments, and the empty entry as none.
    const char* cases[] = {
        "",  // no --port
        "--port 70000",
        "--port 0 --host 192.0.2.1",  // not loopback
        "--port 0 --auth nocolon",
        "--port 0 --frobnicate 1",
        "--port 0 --latency-ms -1",
        "--port 0 --latency-ms 5ms",
        "--port",
    };
    for (const char* arguments : cases) {
        std::string command = "'" + server + "' " + arguments + " >/dev/null 2>&1";
        int status = std::system(command.c_str());
        // system() returns a wait status, and WEXITSTATUS means something only after a normal
        // exit.
        ASSERT_TRUE(WIFEXITED(status)) << arguments;
        EXPECT_EQ(WEXITSTATUS(status), 2) << arguments;
    }
}

// A lower bound only: how much longer the answer takes depends on the machine.
TEST(HandshakeCommandLine, LatencyDelaysEveryReply) {
    using Clock = std::chrono::steady_clock;
    MongoServer server({"--latency-ms", "150"});
    auto client = server.Connect();
    // libmongoc connects on first use, so the first ping's time also covers the handshake. The
    // second measures a command on a connection that already exists.
    for (int i = 0; i < 2; ++i) {
        auto started = Clock::now();
        EXPECT_TRUE(RunCommand(client.get(), "admin", R"({"ping": 1})").ok);
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        EXPECT_GE(took.count(), 150) << "ping " << i;
    }
}

TEST_F(HandshakeTest, HelloDescribesAModernWritablePrimary) {
    auto client = server_->Connect();
    auto result = RunCommand(client.get(), "admin", R"({"hello": 1})");
    ASSERT_TRUE(result.ok) << result.error.message;
    struct Expectation {
        const char* field;
        int32_t value;
    } expectations[] = {
        {"maxWireVersion", 17},
        {"minWireVersion", 0},
        {"isWritablePrimary", 1},
        {"maxBsonObjectSize", 16777216},
        {"maxMessageSizeBytes", 48000000},
        {"maxWriteBatchSize", 100000},
        {"logicalSessionTimeoutMinutes", 30},
        {"ok", 1},
    };
    // Int gives -1 for a missing field, so an absent minWireVersion cannot pass as 0; booleans
    // such as isWritablePrimary read as 1.
    for (const auto& e : expectations) EXPECT_EQ(result.Int(e.field), e.value) << e.field;
    EXPECT_GT(result.Int("connectionId"), 0);

    auto legacy = RunCommand(client.get(), "admin", R"({"isMaster": 1})");
    ASSERT_TRUE(legacy.ok);
    EXPECT_EQ(legacy.Int("ismaster"), 1);
}

TEST_F(HandshakeTest, PingAndBuildInfoAnswer) {
    auto client = server_->Connect();
    EXPECT_TRUE(RunCommand(client.get(), "admin", R"({"ping": 1})").ok);
    auto info = RunCommand(client.get(), "admin", R"({"buildInfo": 1})");
    ASSERT_TRUE(info.ok);
    bson_iter_t it;
    ASSERT_TRUE(bson_iter_init_find(&it, info.reply.get(), "version"));
    EXPECT_STREQ(bson_iter_utf8(&it, nullptr), "6.0.0");

    bson_error_t error;
    // The description is a copy the caller must destroy. Its type is libmongoc's own
    // classification of the server, drawn from the handshake reply.
    mongoc_server_description_t* description = mongoc_client_select_server(client.get(), true, nullptr, &error);
    ASSERT_NE(description, nullptr) << error.message;
    EXPECT_STREQ(mongoc_server_description_type(description), "Standalone");
    mongoc_server_description_destroy(description);
}

TEST_F(HandshakeTest, UnknownCommandIsRefusedWithCommandNotFound) {
    auto client = server_->Connect();
    auto result = RunCommand(client.get(), "admin", R"({"frobnicate": 1})");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.code, 59u);
}

}  // namespace
}  // namespace stilbrook::mongotest
