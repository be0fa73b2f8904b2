// SCRAM-SHA-1 and SCRAM-SHA-256 logins through libmongoc against --auth.
#include "MongoTestSupport.h"

#include <gtest/gtest.h>

namespace stilbrook::mongotest {
namespace {

// Characters SCRAM and URIs must escape, in both the name and the password,
// and non-ASCII ones that go through SASLprep unchanged.
const char* kUser = "app=user,1";
// The escapes are the UTF-8 bytes of two non-ASCII characters, two bytes and three bytes long.
// They appear as %C3%BC and %E2%82%AC in the URI form.
const char* kPassword = "p@ss:w,rd \xc3\xbc\xe2\x82\xac";
// Percent-encoded kUser: = becomes %3D and the comma %2C. Change both constants together, or the
// logins fail.
const char* kUserInUri = "app%3Duser%2C1";
// Percent-encoded kPassword. A bare @ or : would end the credentials or split them in the wrong
// place when the URI is parsed.
const char* kPasswordInUri = "p%40ss%3Aw%2Crd%20%C3%BC%E2%82%AC";

// All tests in this suite share one server, so documents written by one test stay visible to those
// that run later.
class AuthTest : public ::testing::Test {
protected:
    // The password itself contains a colon and the name does not, so the server has to split this
    // argument at the first colon for the logins to work.
    static void SetUpTestSuite() { server_ = new MongoServer({"--auth", std::string(kUser) + ":" + kPassword}); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    static MongoServer* server_;
};
MongoServer* AuthTest::server_ = nullptr;

// RightPasswordWorksWithEveryMechanism inserts one document per entry, so adding an entry here
// also changes the total of 3 it expects.
const char* kMechanisms[] = {"", "authMechanism=SCRAM-SHA-1", "authMechanism=SCRAM-SHA-256"};

TEST_F(AuthTest, RightPasswordWorksWithEveryMechanism) {
    for (const char* mechanism : kMechanisms) {
        // A new client in each round makes every mechanism log in for itself instead of reusing an
        // authenticated connection.
        auto client = server_->Connect(std::string(kUserInUri) + ":" + kPasswordInUri, mechanism);
        auto coll = GetCollection(client.get(), "secure", "data");
        // There is no _id, so libmongoc generates one and the same JSON can be inserted in each
        // round without a duplicate key.
        auto doc = Json(R"({"m": "x"})");
        bson_error_t error;
        ASSERT_TRUE(mongoc_collection_insert_one(coll.get(), doc.get(), nullptr, nullptr, &error))
            << mechanism << ": " << error.message;
        auto status = RunCommand(client.get(), "admin", R"({"connectionStatus": 1})");
        bson_iter_t it;
        // The path steps through the array by its key "0". The same iterator serves as start and
        // result, which leaves it on the user field.
        ASSERT_TRUE(bson_iter_init(&it, status.reply.get()) &&
                    bson_iter_find_descendant(&it, "authInfo.authenticatedUsers.0.user", &it))
            << mechanism;
        // The server must report the name in its plain form, with both the URI and the SCRAM
        // escapes undone.
        EXPECT_STREQ(bson_iter_utf8(&it, nullptr), kUser);
    }
    auto client = server_->Connect(std::string(kUserInUri) + ":" + kPasswordInUri);
    // Three documents, one from each round, show that the earlier inserts really reached the
    // server.
    EXPECT_EQ(FindAll(GetCollection(client.get(), "secure", "data").get(), "{}").size(), 3u);
}

TEST_F(AuthTest, WrongPasswordOrUserFailsWithEveryMechanism) {
    // A known user with a wrong password, then an unknown user with the right one. Both must give
    // the same code and text, so the error does not reveal whether a user exists.
    const std::string wrong[] = {std::string(kUserInUri) + ":not-the-password",
                                 std::string("stranger:") + kPasswordInUri};
    for (const auto& credentials : wrong) {
        for (const char* mechanism : kMechanisms) {
            auto client = server_->Connect(credentials, mechanism);
            // The failed login surfaces here, as the error of the first command, and not while
            // connecting.
            auto result = RunCommand(client.get(), "admin", R"({"listDatabases": 1})");
            EXPECT_FALSE(result.ok) << credentials << " " << mechanism;
            // This code is set by the driver when its login fails; it is not the number the server
            // sends, which the next test checks with raw saslStart commands.
            EXPECT_EQ(result.error.code, static_cast<uint32_t>(MONGOC_ERROR_CLIENT_AUTHENTICATE)) << mechanism;
            EXPECT_NE(std::string(result.error.message).find("Authentication failed"), std::string::npos)
                << result.error.message;
        }
    }
}

TEST_F(AuthTest, WithoutLoginOnlyHandshakeCommandsRun) {
    auto client = server_->Connect();
    // The rows show three kinds of refusal: 13 for commands that need a login, 18 for a login that
    // is turned down and 334 for a mechanism the server does not offer.
    struct Case {
        const char* command;
        uint32_t expectedCode;  // 0: succeeds
    } cases[] = {
        {R"({"hello": 1})", 0},
        {R"({"isMaster": 1})", 0},
        {R"({"buildInfo": 1})", 0},
        {R"({"ping": 1})", 0},
        {R"({"insert": "c", "documents": [{"a": 1}]})", 13},
        {R"({"find": "c"})", 13},
        {R"({"listDatabases": 1})", 13},
        {R"({"saslStart": 1, "mechanism": "SCRAM-SHA-256",
             "payload": {"$binary": {"base64": "biwsbj1ub2JvZHkscj1hYmM=", "subType": "00"}}})",
         18},
        {R"({"saslStart": 1, "mechanism": "PLAIN", "payload": ""})", 334},
    };
    for (const auto& c : cases) {
        auto result = RunCommand(client.get(), "admin", c.command);
        EXPECT_EQ(result.ok, c.expectedCode == 0) << c.command;
        if (c.expectedCode != 0) {
            EXPECT_EQ(result.error.code, c.expectedCode) << c.command;
        }
    }
    // The payload is a plain string here and binary in the table above; the server must accept
    // both forms. An unknown user is already refused at saslStart.
    auto refused = RunCommand(client.get(), "admin",
                              R"({"saslStart": 1, "mechanism": "SCRAM-SHA-1", "payload": "n,,n=nobody,r=abc"})");
    EXPECT_STREQ(refused.error.message, "Authentication failed.");
}

TEST_F(AuthTest, HelloNamesMechanismsForTheKnownUserOnly) {
    auto client = server_->Connect();
    // kUser is pasted into the JSON unescaped, which works only as long as it holds no quote or
    // backslash.
    auto known =
        RunCommand(client.get(), "admin", std::string(R"({"hello": 1, "saslSupportedMechs": "admin.)") + kUser + "\"}");
    bson_iter_t it;
    // Finding element 1 also proves that the list has at least two mechanisms.
    ASSERT_TRUE(bson_iter_init(&it, known.reply.get()) && bson_iter_find_descendant(&it, "saslSupportedMechs.1", &it));
    EXPECT_STREQ(bson_iter_utf8(&it, nullptr), "SCRAM-SHA-256");
    auto unknown = RunCommand(client.get(), "admin", R"({"hello": 1, "saslSupportedMechs": "admin.stranger"})");
    // For an unknown user the field is left out altogether, not sent as an empty array.
    EXPECT_FALSE(bson_has_field(unknown.reply.get(), "saslSupportedMechs"));
}

TEST_F(AuthTest, SpeculativeAuthenticateInHelloStartsTheExchange) {
    auto client = server_->Connect();
    // client-first-message "n,,n=app=3Duser=2C1,r=abc": the escaped form of kUser.
    auto hello = RunCommand(client.get(), "admin", R"({"hello": 1, "speculativeAuthenticate": {"saslStart": 1,
        "mechanism": "SCRAM-SHA-256", "db": "admin",
        "payload": {"$binary": {"base64": "biwsbj1hcHA9M0R1c2VyPTJDMSxyPWFiYw==", "subType": "00"}}}})");
    ASSERT_TRUE(hello.ok) << hello.error.message;
    bson_iter_t it;
    ASSERT_TRUE(bson_iter_init(&it, hello.reply.get()) &&
                bson_iter_find_descendant(&it, "speculativeAuthenticate.payload", &it));
    uint32_t length;
    const uint8_t* data;
    // data points into hello.reply and has no terminating zero, so the string below is built from
    // the length.
    bson_iter_binary(&it, nullptr, &length, &data);
    std::string serverFirst(reinterpret_cast<const char*>(data), length);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(serverFirst.rfind("r=abc", 0), 0u) << serverFirst;  // our nonce, extended by the server's
    // In SCRAM, i= is the iteration count the client must use to derive its key; the server
    // announces 15000 for this user.
    EXPECT_NE(serverFirst.find(",i=15000"), std::string::npos) << serverFirst;
}

}  // namespace
}  // namespace stilbrook::mongotest
