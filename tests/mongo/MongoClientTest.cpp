#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>

#include <signal.h>

#include "TestServerProcess.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoCommandError.h"
#include "platform/Exceptions.h"

namespace stilbrook {
namespace {

// Error domains as libmongoc 1.23 numbers them (mongoc-error.h).
constexpr std::uint32_t kClient = 1;
constexpr std::uint32_t kStream = 2;
constexpr std::uint32_t kBson = 8;
constexpr std::uint32_t kCommand = 11;
constexpr std::uint32_t kSelection = 15;
constexpr std::uint32_t kWriteConcern = 16;
constexpr std::uint32_t kServer = 17;

struct FailureCase {
    const char* name;
    std::uint32_t domain;
    std::uint32_t code;
    bool lost;
};

TEST(MongoClientTest, ALostServerIsToldFromARefusedDocument) {
    const FailureCase cases[] = {
        {"socket error", kStream, 4, true},
        {"connection refused", kStream, 5, true},
        {"no server to select", kSelection, 13053, true},
        {"cannot log in on a new connection", kClient, 11, true},
        {"a new connection's handshake met a silent server", kClient, 5, true},
        {"a new connection's handshake lost its socket", kClient, 4, true},
        {"HostUnreachable", kServer, 6, true},
        {"HostNotFound", kServer, 7, true},
        {"NetworkTimeout", kServer, 89, true},
        {"ShutdownInProgress", kServer, 91, true},
        {"PrimarySteppedDown", kServer, 189, true},
        {"SocketException", kServer, 9001, true},
        {"NotWritablePrimary", kServer, 10107, true},
        {"InterruptedAtShutdown", kServer, 11600, true},
        {"InterruptedDueToReplStateChange", kServer, 11602, true},
        {"NotPrimaryNoSecondaryOk", kServer, 13435, true},
        {"NotPrimaryOrSecondary", kServer, 13436, true},
        {"write concern: ShutdownInProgress", kWriteConcern, 91, true},
        {"duplicate key", kServer, 11000, false},
        {"too large for the server", kServer, 10334, false},
        {"DocumentValidationFailure", kServer, 121, false},
        {"Unauthorized", kServer, 13, false},
        {"too large for the driver", kBson, 18, false},
        {"empty key", kCommand, 22, false},
        {"client: too big", kClient, 8, false},
        {"a shutdown code from the driver itself", kCommand, 91, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsConnectionLoss(c.domain, c.code), c.lost) << c.name;
    }
}

TEST(MongoClientTest, TryInsertAnswersFalseForALostServerAndRaisesForARefusal) {
    testing::TestServerProcess server(testing::TestServerProcess::BuiltServer("mongo/mongo-test-server"), {});
    TMongoEndpoint endpoint;
    endpoint.Host = "127.0.0.1";
    endpoint.Port = server.Port();
    endpoint.Database = "warehouse";
    TMongoClient client(endpoint);
    EXPECT_EQ(client.Server(), "127.0.0.1:" + std::to_string(server.Port()));

    std::string reason;
    auto first = TBsonDocument::FromJson("{\"_id\": 1, \"a\": \"x\"}");
    EXPECT_TRUE(client.TryInsert("t", first, reason));
    EXPECT_THROW(client.TryInsert("t", first, reason), EMongoCommandError);
    EXPECT_EQ(reason, "") << "a refusal is no lost server";
    EXPECT_TRUE(client.HoldsExactly("t", first));
    EXPECT_FALSE(client.HoldsExactly("t", TBsonDocument::FromJson("{\"_id\": 1, \"a\": \"y\"}")));
    EXPECT_FALSE(client.HoldsExactly("t", TBsonDocument::FromJson("{\"_id\": 2, \"a\": \"x\"}")));
    EXPECT_FALSE(client.HoldsExactly("t", TBsonDocument::FromJson("{\"a\": \"x\"}")));
    EXPECT_TRUE(client.HoldsExactly("t", TBsonDocument::FromJson("{\"a\": \"x\", \"_id\": 1}")))
        << "the server keeps \"_id\" first whatever its place in the document sent";
    EXPECT_EQ(client.Count("t"), 1);

    ::kill(server.Pid(), SIGKILL);
    auto second = TBsonDocument::FromJson("{\"_id\": 2}");
    EXPECT_FALSE(client.TryInsert("t", second, reason)) << "the broken connection";
    EXPECT_NE(reason, "");
    reason.clear();
    EXPECT_FALSE(client.TryInsert("t", second, reason)) << "no server to connect to";
    EXPECT_NE(reason, "");
    try {
        client.Insert("t", second);
        FAIL() << "expected the insert to fail";
    } catch (const EMongoCommandError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Command \"insert\" failed: ", 0), 0u) << error.what();
    }
    EXPECT_THROW(client.Count("t"), EStilbrook);
    EXPECT_THROW(client.HoldsExactly("t", first), EStilbrook);
}

}  // namespace
}  // namespace stilbrook
