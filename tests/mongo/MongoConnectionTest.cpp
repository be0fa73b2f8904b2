#include "MongoServerFixture.h"
#include "base/ParamList.h"
#include "mongo/MongoCommandError.h"
#include "mongo/MongoDictionary.h"
#include "mongo/MongoLogon.h"
#include "mongo/MongoQueryRunner.h"
#include "platform/Exceptions.h"
#include "support/IsolatedUserDirs.h"

namespace stilbrook {
namespace {

class MongoConnectionTest : public test::MongoServerFixture {
protected:
    std::string MessageOfOpen(TMongoConnection& connection) {
        try {
            connection.Open();
        } catch (const EStilbrook& error) {
            return error.what();
        }
        return "opened";
    }
};

TEST_F(MongoConnectionTest, LogonWithCredentialsAnswersPingsAndCommands) {
    EXPECT_TRUE(connection_.IsConnected());
    std::string answer = connection_.RunCommand("{ping: 1}");
    EXPECT_NE(answer.find("\"ok\""), std::string::npos) << answer;
    EXPECT_NE(connection_.GetBuildInfo().find("version"), std::string::npos);
    connection_.Close();
    EXPECT_FALSE(connection_.IsConnected());
}

TEST_F(MongoConnectionTest, WrongCredentialsFailAfterBothMechanisms) {
    TMongoConnection wrong;
    wrong.Host = "127.0.0.1";
    wrong.Port = server_->Port();
    wrong.Database = "warehouse";
    wrong.Username = kUser;
    wrong.Password = "wrong";
    std::string message = MessageOfOpen(wrong);
    EXPECT_EQ(message.rfind("MongoWire: failed to authenticate as \"loader\"", 0), 0u) << message;
    EXPECT_FALSE(wrong.IsConnected());
}

TEST_F(MongoConnectionTest, NoServerMeansAConnectFailure) {
    TMongoConnection nowhere;
    nowhere.Host = "127.0.0.1";
    nowhere.Port = 1;
    nowhere.Database = "warehouse";
    std::string message = MessageOfOpen(nowhere);
    EXPECT_EQ(message.rfind("MongoWire: failed to connect to \"127.0.0.1:1\"", 0), 0u) << message;
}

TEST_F(MongoConnectionTest, ConnectionStringWithLogonFieldsOverridingIt) {
    TMongoConnection byString;
    byString.Host = "mongodb://nobody:nothing@127.0.0.1:" + std::to_string(server_->Port()) +
                    "/other?serverSelectionTimeoutMS=3000";
    byString.Port = 1;
    byString.Database = "warehouse";
    byString.Username = kUser;
    byString.Password = kPassword;
    byString.Open();
    EXPECT_TRUE(byString.IsConnected());
    EXPECT_EQ(byString.Client().Database(), "warehouse");

    TMongoConnection fromString;
    fromString.Host = "mongodb://loader:s3cret@127.0.0.1:" + std::to_string(server_->Port()) +
                      "/warehouse?authSource=warehouse";
    fromString.Open();
    EXPECT_EQ(fromString.Client().Database(), "warehouse");
    EXPECT_TRUE(fromString.IsConnected());
}

TEST_F(MongoConnectionTest, CommandsThatFailCarryTheServersMessage) {
    TBsonDocument drop;
    drop.AppendUtf8("drop", "missing");
    try {
        connection_.RunCommand(drop);
        FAIL() << "expected an exception";
    } catch (const EMongoCommandError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Command \"drop\" failed: ", 0), 0u) << error.what();
        EXPECT_EQ(error.Code(), 26);
    }
}

TEST_F(MongoConnectionTest, LogonFromParamsAndFromASessionFile) {
    test::IsolatedUserDirs dirs;
    TMongoLogon logon;
    std::string port = std::to_string(server_->Port());
    EXPECT_TRUE(logon.LogonFromParams(TParamList({"host=127.0.0.1", "port=" + port,
                                                  "database=warehouse", "username=loader",
                                                  "password=s3cret"})));
    logon.Options().SaveToIni(dirs.File("s.uld"), "TargetDB");
    logon.Logoff();

    TMongoLogon again;
    EXPECT_TRUE(again.LogonFromIni(dirs.File("s.uld"), "TargetDB"));
    EXPECT_EQ(again.GetDisplayName(), "loader@127.0.0.1:" + port + ":warehouse");

    TMongoLogon bad;
    try {
        bad.LogonFromParams(TParamList({"host=127.0.0.1", "port=" + port, "database=warehouse",
                                        "username=loader", "password=x"}));
        FAIL() << "expected an exception";
    } catch (const EStilbrook& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Can not via cmd login database warehouse. MongoWire: failed to authenticate", 0), 0u)
            << error.what();
    }
}

TEST_F(MongoConnectionTest, DictionaryListsDatabasesCollectionsAndFieldsInDocumentOrder) {
    Insert("people", "{zeta: 1, alpha: 2, mid: {x: 1}}");
    Insert("people", "{other: 1}");
    Insert("orders", "{n: 1}");
    TMongoDictionary dictionary(&connection_);
    auto collections = dictionary.GetCollections();
    std::sort(collections.begin(), collections.end());
    EXPECT_EQ(collections, (std::vector<std::string>{"orders", "people"}));
    EXPECT_EQ(dictionary.GetFieldNames("people"),
              (std::vector<std::string>{"_id", "zeta", "alpha", "mid"}));
    EXPECT_TRUE(dictionary.GetFieldNames("nothing").empty());
    auto databases = dictionary.GetDatabases();
    EXPECT_NE(std::find(databases.begin(), databases.end(), "warehouse"), databases.end());
    EXPECT_EQ(dictionary.GetDatabaseName(), "warehouse");
}

class QueryRunnerTest : public test::MongoServerFixture {
protected:
    void SetUp() override {
        MongoServerFixture::SetUp();
        for (int i = 1; i <= 8; ++i) {
            Insert("c", "{n: " + std::to_string(i) + ", kind: '" + (i % 2 ? "odd" : "even") + "'}");
        }
    }
    std::vector<std::string> output_;
};

TEST_F(QueryRunnerTest, FindTextsWithFilterSelectorAndLimits) {
    auto& client = connection_.Client();
    EXPECT_EQ(TMongoQueryRunner::RunQueryText(client, "db.c.find()", output_, 0), 8);
    EXPECT_EQ(TMongoQueryRunner::RunQueryText(client, "db.c.find({}).limit(2)", output_, 0), 2);
    EXPECT_EQ(TMongoQueryRunner::RunQueryText(client, "db.c.find({}).limit(2)", output_, 5), 5);
    EXPECT_EQ(TMongoQueryRunner::RunQueryText(client, "db.c.find({kind: 'odd'} , {n: 1, _id: 0})", output_, 0), 4);
    EXPECT_EQ(output_.front().find("kind"), std::string::npos) << output_.front();
    EXPECT_NE(output_.front().find("\"n\""), std::string::npos) << output_.front();
}

TEST_F(QueryRunnerTest, FindTextIsSplitIntoItsParts) {
    auto find = TMongoQueryRunner::ParseFindText("db.orders.find({a: 1}  ,  {b: 1}).limit(3)");
    EXPECT_EQ(find.Collection, "orders");
    EXPECT_EQ(find.Filter, "{a: 1}");
    EXPECT_EQ(find.Selector, "{b: 1}");
    EXPECT_EQ(find.Limit, 3);
    EXPECT_THROW(TMongoQueryRunner::ParseFindText("db.c.find().limit(x)"), EStilbrook);
}

TEST_F(QueryRunnerTest, CommonShellFormsAreAnsweredNatively) {
    auto& client = connection_.Client();
    EXPECT_EQ(TMongoQueryRunner::RunQueryText(client, "db.c.count({kind: 'even'})", output_, 0), 0);
    EXPECT_EQ(output_, (std::vector<std::string>{"4"}));
    TMongoQueryRunner::RunQueryText(client, "db.c.find({kind: 'odd'}).count()", output_, 0);
    EXPECT_EQ(output_, (std::vector<std::string>{"4"})) << "a text with .count( is never run as a find";
    TMongoQueryRunner::RunQueryText(client, "db.c.countDocuments({})", output_, 0);
    EXPECT_EQ(output_, (std::vector<std::string>{"8"}));
    TMongoQueryRunner::RunQueryText(client, "db.c.distinct('kind', {})", output_, 0);
    EXPECT_NE(output_.at(0).find("\"even\""), std::string::npos) << output_.at(0);
    TMongoQueryRunner::RunQueryText(client, "db.c.aggregate([{$match: {kind: 'odd'}}, {$count: 'k'}])", output_, 0);
    EXPECT_NE(output_.at(0).find("\"k\""), std::string::npos) << output_.at(0);
    TMongoQueryRunner::RunQueryText(client, "db.getCollectionNames()", output_, 0);
    EXPECT_NE(output_.at(0).find("\"c\""), std::string::npos) << output_.at(0);
    TMongoQueryRunner::RunQueryText(client, "db.runCommand({ping: 1})", output_, 0);
    EXPECT_NE(output_.at(0).find("ok"), std::string::npos);
    try {
        TMongoQueryRunner::RunQueryText(client, "function() { return 1; }", output_, 0);
        FAIL() << "expected an exception";
    } catch (const EStilbrook& error) {
        EXPECT_NE(std::string(error.what()).find("Supported forms:"), std::string::npos);
    }
}

}  // namespace
}  // namespace stilbrook
