// Handshake and server facts as libmongoc sees them.
#include "MongoTestSupport.h"

#include <gtest/gtest.h>

namespace stilbrook::mongotest {
namespace {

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

TEST(HandshakeCommandLine, FirstLineNamesTheBoundPortAndTermExitsZero) {
    MongoServer server;
    EXPECT_GT(server.Port(), 0);
    auto client = server.Connect();
    EXPECT_TRUE(RunCommand(client.get(), "admin", R"({"ping": 1})").ok);
    EXPECT_EQ(server.Stop(), 0);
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
