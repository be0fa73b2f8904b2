/*
 * Runs whole demo sessions through the real executable against SQL Server and MongoDB and checks
 * exit status, report and stored documents. A typical test copies a session into its private home,
 * starts it through RunSession with the logon parameters of the shared servers, then reads the
 * collection back and has ExpectEveryItemVerified match the report's proofs to its items. SetUp
 * picks a fresh database name per test, so results do not mix. Other tests cover logon through a
 * saved batch script, runs that fail to start, and, inside the test process itself, the version
 * lines of the system information.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "E2eServers.h"
#include "TestServerProcess.h"
#include "app/App.h"
#include "app/LogonBatchOptions.h"
#include "app/Stilbrook.h"
#include "base/ParamList.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoGlobalStore.h"
#include "mongo/MongoLogonOption.h"
#include "mongo/MongoObjectFactory.h"
#include "mongo/MongoQuery.h"
#include "sqlserver/DBGlobalStore.h"
#include "sqlserver/DBLogon.h"
#include "sqlserver/MsSqlDBLogonOption.h"
#include "sqlserver/UniDBObjectFactory.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace stilbrook {
namespace {


/// Both test servers with the demo shop database, shared by the suite; each
/// test runs the real executable in a private home against a fresh MongoDB
/// database.
class CommandLineRunTest : public ::testing::Test {
protected:
    static constexpr const char* kSqlPassword = "e2e-secret";

    static void SetUpTestSuite() {
        servers_ = test::E2eServers::WithDemoShop(kSqlPassword);
    }
    static void TearDownTestSuite() { servers_.reset(); }

    void SetUp() override {
        database_ = test::TestDatabaseName("e2e_");
    }

    std::vector<std::string> LogonParams() const { return servers_->LogonParams("DemoShop", database_); }

    /// A copy of a demo session in the test's home (the copy may be edited).
    std::string Session(const std::string& name, const std::string& copyName = "") {
        std::string target = dirs_.File(copyName.empty() ? name : copyName);
        std::filesystem::copy_file(std::string(STILBROOK_SOURCE_DIR) + "/examples/sessions/" + name, target,
                                   std::filesystem::copy_options::overwrite_existing);
        return target;
    }

    test::ProcessResult Run(std::vector<std::string> arguments) {
        return test::RunProcess(STILBROOK_BINARY, arguments,
                                dirs_.Environment());
    }

    // An empty log is passed on as "logfile=" with no value, which sends the report to standard
    // output.
    test::ProcessResult RunSession(const std::string& session, const std::string& log) {
        std::vector<std::string> arguments{"session=" + session, "logfile=" + log};
        for (const auto& param : LogonParams()) arguments.push_back(param);
        return Run(arguments);
    }

    std::vector<TBsonDocument> Documents(const std::string& collection) const {
        return servers_->Documents(database_, collection);
    }

    static std::string ReadAll(const std::string& path) {
        // Binary mode keeps the "\r\n" line ends and the byte order mark that tests look for. A
        // file that cannot be opened reads as an empty string, so a missing report shows up as a
        // failed search.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    static std::size_t Occurrences(const std::string& text, const std::string& part) {
        std::size_t count = 0;
        // The search resumes behind the match, so overlapping matches are not counted: "aa" occurs
        // twice in "aaaa". The part must not be empty, or the position would never advance.
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
        return count;
    }

    /// Every item that ran proved its counts: one "Verified" line per
    /// item report, and none that does not add up.
    static void ExpectEveryItemVerified(const std::string& report) {
        std::size_t items = Occurrences(report, "] To Collection: ");
        // Without this an empty report would pass, with 0 proofs for 0 items.
        EXPECT_GT(items, 0u) << report;
        EXPECT_EQ(Occurrences(report, "] Verified: "), items) << report;
        EXPECT_EQ(report.find("NOT VERIFIED"), std::string::npos) << report;
    }

    test::IsolatedUserDirs dirs_;
    std::string database_;
    static inline std::unique_ptr<test::E2eServers> servers_;
};

TEST_F(CommandLineRunTest, TableSessionWithAColumnSubsetAndRenamedFields) {
    std::string log = dirs_.File("customers.log");
    auto result = RunSession(Session("customers.uld"), log);
    // Status 2 stands for a run that finished but rejected rows: of 1200 read, 1196 are written
    // and 4 go to the CSV file.
    EXPECT_EQ(result.ExitCode, 2) << "four customers carry a template that is not JSON\n" << ReadAll(log);
    auto documents = Documents("customers");
    // This has to be an ASSERT, because front() on an empty vector below would be undefined.
    ASSERT_EQ(documents.size(), 1196u) << ReadAll(log);
    const TBsonDocument& first = documents.front();
    EXPECT_EQ(first.TypeOf("_id"), TBsonType::Int64);
    EXPECT_EQ(first.TypeOf("birthDate"), TBsonType::DateTime);
    EXPECT_EQ(first.TypeOf("vip"), TBsonType::Bool);
    EXPECT_EQ(first.TypeOf("externalId"), TBsonType::Binary);
    EXPECT_TRUE(first.Has("address_city"));
    EXPECT_FALSE(first.Has("created_at")) << "the column was not chosen";
    std::string rejected = ReadAll(dirs_.Home() + "/Documents/Stilbrook/DemoShop.dbo.customers_bad.csv");
    // The file starts with the UTF-8 byte order mark, directly followed by the first rejected row
    // and its key 250; there is no header line.
    EXPECT_EQ(rejected.rfind("\xEF\xBB\xBF\"250\"", 0), 0u) << rejected;
    EXPECT_NE(ReadAll(log).find("4 rows can not convert."), std::string::npos);
    EXPECT_NE(ReadAll(log).find("] Verified: 1200 rows read, 1196 written, 4 rejected"), std::string::npos)
        << ReadAll(log);
    ExpectEveryItemVerified(ReadAll(log));
}

TEST_F(CommandLineRunTest, QuerySessionWithLineBreaksInItsQuery) {
    std::string log = dirs_.File("query.log");
    auto result = RunSession(Session("delivered_orders.ulq"), log);
    EXPECT_EQ(result.ExitCode, 0) << ReadAll(log);
    auto documents = Documents("delivered_orders");
    ASSERT_FALSE(documents.empty());
    for (const auto& document : documents) ASSERT_EQ(document.GetString("status"), "delivered");
    EXPECT_EQ(documents.front().TypeOf("orderDate"), TBsonType::DateTime);
    // The line break inside the query must come back from the session file as a real one, and it
    // appears in the log as a bare "\n".
    EXPECT_NE(ReadAll(log).find("from dbo.orders o\n"), std::string::npos) << ReadAll(log);
    // The number of delivered orders is not fixed here; the count found in MongoDB is what the
    // report must name as both read and written.
    std::string n = std::to_string(documents.size());
    EXPECT_NE(ReadAll(log).find("] Verified: " + n + " rows read, " + n + " written, 0 rejected"),
              std::string::npos);
    ExpectEveryItemVerified(ReadAll(log));
}

TEST_F(CommandLineRunTest, TablesIntoCollectionsWithAnExistingCollectionAndItsFieldMap) {
    {
        TMongoClient client({"127.0.0.1", servers_->Mongo().Port(), database_, "", ""});
        client.Insert("catalog", TBsonDocument::FromJson("{old: true}"));
    }
    std::string session = Session("shop_tables.ula");
    // The existing catalog takes only product_id and name, renamed.
    std::string text = ReadAll(session);
    std::string map = "products=-1;product_id;_id;;-1|0;sku;;;0|-1;name;title;;0";
    // The map is put right after the key, ahead of whatever the line already held. If the session
    // had no "FieldsMaps=" entry, find would return npos and replace would throw, so a changed
    // demo file cannot go unnoticed.
    text.replace(text.find("FieldsMaps="), std::string("FieldsMaps=").size(), "FieldsMaps=" + map);
    // The temporary stream is closed at the end of this statement, so the edited session is
    // complete on disk before it is run.
    std::ofstream(session, std::ios::trunc) << text;

    std::string log = dirs_.File("shop.log");
    auto result = RunSession(session, log);
    EXPECT_EQ(result.ExitCode, 0) << "the map leaves out the attributes that are not JSON\n" << ReadAll(log);
    auto catalog = Documents("catalog");
    ASSERT_EQ(catalog.size(), 300u) << "Replace dropped the old document\n" << ReadAll(log);
    // Both names come from the map, and a column that is not mapped must leave no trace, so the
    // key list is compared as a whole.
    EXPECT_EQ(catalog.back().Keys(), (std::vector<std::string>{"_id", "title"}));
    EXPECT_EQ(Documents("orders").size(), 2000u);
    EXPECT_TRUE(Documents("suppliers").empty()) << "an unselected table is not converted";
    EXPECT_EQ(Documents("warehouses").size(), 8u);
    EXPECT_NE(ReadAll(log).find("] Verified: 300 rows read, 300 written, 0 rejected"), std::string::npos);
    ExpectEveryItemVerified(ReadAll(log));
}

TEST_F(CommandLineRunTest, SimilarTablesIntoOneCollectionDropOnceAndAppend) {
    std::string log = dirs_.File("sales.log");
    auto result = RunSession(Session("quarterly_sales.uls"), log);
    EXPECT_EQ(result.ExitCode, 0) << ReadAll(log);
    auto documents = Documents("sales_2023");
    // Three tables feed this collection. Dropping it before each table would leave just the rows
    // of the last one, and not dropping it at all would double the count in the second run below.
    EXPECT_EQ(documents.size(), 1200u);
    for (const auto& document : documents) {
        // Every quarter follows the map: renamed fields, units left out.
        ASSERT_EQ(document.Keys(), (std::vector<std::string>{"_id", "region", "month", "revenue", "salesRep", "soldOn"}))
            << document.ToJson(false);
        ASSERT_EQ(document.TypeOf("soldOn"), TBsonType::DateTime) << document.ToJson(false);
    }
    ExpectEveryItemVerified(ReadAll(log));
    // Counted before the second run, which is given the same log file.
    EXPECT_EQ(Occurrences(ReadAll(log), "] Verified: "), 3u);
    auto again = RunSession(Session("quarterly_sales.uls"), log);
    EXPECT_EQ(again.ExitCode, 0);
    // The same database is used again, so rows of the first run that stayed would give 2400.
    EXPECT_EQ(Documents("sales_2023").size(), 1200u) << "Replace emptied the collection once per run";
    EXPECT_NE(ReadAll(log).find("Total 3 tables"), std::string::npos);
}

TEST_F(CommandLineRunTest, LogonFromTheSectionsABatchFileSaveWrote) {
    // The session, log and script names all contain blanks, so the saved script works only if it
    // quotes them.
    std::string session = Session("delivered_orders.ulq", "with blanks in name.ulq");
    TMsSqlDBLogonOption source;
    source.Server = "127.0.0.1";
    source.Port = std::to_string(servers_->Sql().Port());
    source.Database = "DemoShop";
    source.Username = "sa";
    source.Password = kSqlPassword;
    source.Authentication = TMsSqlDBLogonOption::kServerAuthentication;
    TMongoLogonOption target;
    target.Host = "127.0.0.1";
    target.Port = servers_->Mongo().Port();
    target.Database = database_;
    TLogonBatchOptions batch;
    // The options hold plain pointers to the two local objects, which therefore have to stay alive
    // until Save has run.
    batch.SourceLogonOption = &source;
    batch.TargetLogonOption = &target;
    batch.SessionFile = session;
    batch.LogFile = dirs_.File("batch run.log");
    batch.BatchFile = dirs_.File("run it.sh");
    batch.ProgramPath = STILBROOK_BINARY;
    ASSERT_TRUE(batch.Validate()) << batch.ErrorMessage;
    batch.Save();
    // The script must not show the password in plain text.
    EXPECT_EQ(ReadAll(batch.BatchFile).find(kSqlPassword), std::string::npos);

    // The test passes the script and no logon parameters, so the servers and the password have to
    // come from what Save stored. Started through /bin/sh, the file needs no execute permission.
    auto result = test::RunProcess("/bin/sh", {batch.BatchFile},
                                   dirs_.Environment());
    EXPECT_EQ(result.ExitCode, 0) << ReadAll(batch.LogFile);
    EXPECT_FALSE(Documents("delivered_orders").empty());
    ExpectEveryItemVerified(ReadAll(batch.LogFile));
}

TEST_F(CommandLineRunTest, RunsThatCannotStartSayWhyAndFail) {
    std::string log = dirs_.File("fail.log");
    // One way to fail before any item runs: the arguments to start with, and the beginning of the
    // error line expected in the log.
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    std::string session = Session("customers.uld");
    // The content is the same as in the valid session; only the extension in capitals makes the
    // program refuse it.
    std::string upper = Session("customers.uld", "capitals.ULD");
    const Case cases[] = {
        {{"session=" + session, "logfile=" + log}, "Can not logon Source DB, no cmd params, no ini values."},
        {{"session=" + dirs_.File("missing.uld"), "logfile=" + log, "mssql_server=127.0.0.1",
          "mssql_port=" + std::to_string(servers_->Sql().Port()), "mssql_database=DemoShop", "mssql_username=sa",
          std::string("mssql_password=") + kSqlPassword, "mssql_auth=server", "mongo_host=127.0.0.1",
          "mongo_port=" + std::to_string(servers_->Mongo().Port()), "mongo_database=x"},
         "session file: " + dirs_.File("missing.uld") + " not exists."},
        {{"session=" + upper, "logfile=" + log, "mssql_server=127.0.0.1",
          "mssql_port=" + std::to_string(servers_->Sql().Port()), "mssql_database=DemoShop", "mssql_username=sa",
          std::string("mssql_password=") + kSqlPassword, "mssql_auth=server", "mongo_host=127.0.0.1",
          "mongo_port=" + std::to_string(servers_->Mongo().Port()), "mongo_database=x"},
         "invalid session file: " + upper},
        {{"session=" + session, "logfile=" + log, "mssql_server=127.0.0.1",
          "mssql_port=" + std::to_string(servers_->Sql().Port()), "mssql_database=DemoShop", "mssql_username=sa",
          "mssql_password=wrong", "mssql_auth=server"},
         "Can not via cmd login database DemoShop. "},
    };
    for (const auto& c : cases) {
        // The cases share one log path, so an old message must not be there to satisfy the next
        // case.
        std::filesystem::remove(log);
        auto result = Run(c.arguments);
        // Status 1 means the run did not start, as opposed to the 2 of a run that rejected rows.
        EXPECT_EQ(result.ExitCode, 1) << c.message;
        EXPECT_NE(ReadAll(log).find("[error]\t" + c.message), std::string::npos) << ReadAll(log);
        EXPECT_EQ(ReadAll(log).find("Verified"), std::string::npos) << "nothing ran";
    }
}

TEST_F(CommandLineRunTest, WithoutALogFileTheReportGoesToStandardOutput) {
    // With no log file named, the lines and proofs otherwise found in the log are expected on
    // standard output.
    auto result = RunSession(Session("quarterly_sales.uls"), "");
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    EXPECT_NE(result.Stdout.find("] Total Convert Records: 1200"), std::string::npos) << result.Stdout;
    ExpectEveryItemVerified(result.Stdout);
}

}  // namespace
}  // namespace stilbrook

namespace stilbrook {
namespace {

// Unlike the tests above, this one works in the test process and logs on through the global object
// factories. The check for no version must come before the logons, and it relies on the other
// tests connecting only in child processes.
TEST_F(CommandLineRunTest, SystemInfoNamesTheVersionsOfBothConnectedServers) {
    std::vector<const char*> arguments{"stilbrook", "x"};
    TApp::SetProcessArguments(static_cast<int>(arguments.size()), arguments.data());
    TStilbrook& app = TStilbrook::Instance();
    EXPECT_EQ(app.GetSystemInfo().find("DB Version"), std::string::npos) << "nothing is connected yet";
    TParamList params(LogonParams());
    // The cast to a reference throws std::bad_cast if another kind of factory is registered, which
    // ends the test here and not at a later null access.
    auto& database = dynamic_cast<TUniDBObjectFactory&>(TDBGlobalStore::DBObjectFactory().Get());
    ASSERT_TRUE(database.Logon().LogonFromParams(params));
    ASSERT_TRUE(TMongoGlobalStore::MongoObjectFactory().Get().Logon().LogonFromParams(params));
    std::string info = app.GetSystemInfo();
    EXPECT_NE(info.find("\r\nSource DB Version: "), std::string::npos) << info;
    // The text ends after the major version, so any 6.x server matches.
    EXPECT_NE(info.find("\r\nDest DB Version: 6"), std::string::npos) << info;
    // The application object is global to the process and is released so that it does not carry
    // over into later tests.
    TApp::FreeInstance();
}

}  // namespace
}  // namespace stilbrook
