#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TdsServerFixture.h"
#include "base/ConfigSettings.h"
#include "base/ParamList.h"
#include "base/RttiUtil.h"
#include "platform/Exceptions.h"
#include "sqlserver/DBFacade.h"
#include "sqlserver/DBLogon.h"
#include "sqlserver/DBTunnel.h"
#include "sqlserver/MsSqlDBDictionary.h"
#include "sqlserver/MsSqlDBHelper.h"
#include "sqlserver/MsSqlDBLogonOption.h"
#include "sqlserver/MsSqlTableCreator.h"
#include "base/PasswordCipher.h"
#include "sqlserver/SqlExecutor.h"
#include "sqlserver/TableInfo.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniDBObjectFactory.h"
#include "sqlserver/UniError.h"
#include "sqlserver/UniQuery.h"
#include "support/IsolatedUserDirs.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

using test::FileText;
using test::MessageOf;

/// Stands in for the SSH tunnel: records what it was asked for and hands
/// back a local port (the test server's own, which is on loopback already).
class RecordingTunnel : public TDBTunnel {
public:
    RecordingTunnel(int localPort, std::string failure) : localPort_(localPort), failure_(std::move(failure)) {}

    std::vector<std::string> Calls;

    int Open(const std::string& host, int port, const std::string& user, const std::string& password,
             int destinationPort) override {
        Calls.push_back("open " + host + ":" + std::to_string(port) + " " + user + "/" + password + " -> " +
                        std::to_string(destinationPort));
        if (!failure_.empty()) throw EStilbrook(failure_);
        return localPort_;
    }
    void Close() override { Calls.push_back("close"); }

private:
    int localPort_;
    std::string failure_;
};

class DBLogonTest : public test::TdsServerFixture {
protected:
    TMsSqlDBLogonOption Options() const {
        TMsSqlDBLogonOption options;
        options.Server = "127.0.0.1";
        options.Port = std::to_string(Port());
        options.Database = TestDatabase();
        options.Username = kUser;
        options.Password = kPassword;
        options.Authentication = TMsSqlDBLogonOption::kServerAuthentication;
        return options;
    }

    std::string SessionFile(const TMsSqlDBLogonOption& options) {
        std::string path = dirs_.File("session.uld");
        TMsSqlDBLogonOption copy = options;
        copy.SaveToIni(path, "SourceDB");
        return path;
    }

    static std::string CurrentDatabase(TUniConnection& connection) {
        TUniQuery query(connection);
        query.SQL = "select db_name() as name";
        query.Open();
        return std::string(query.AsText(0));
    }

    test::IsolatedUserDirs dirs_;
};

TEST_F(DBLogonTest, ASessionFileSectionLogsOnWithItsEncipheredPassword) {
    std::string path = SessionFile(Options());
    std::string text = FileText(path);
    EXPECT_EQ(text.find(kPassword), std::string::npos) << text;
    EXPECT_NE(text.find("Password=" + TPasswordCipher().Encipher(kPassword)), std::string::npos) << text;

    TDBLogon logon("MsSql", nullptr);
    ASSERT_TRUE(logon.LogonFromIni(path, "SourceDB"));
    EXPECT_EQ(CurrentDatabase(logon.Connection()), TestDatabase());
    EXPECT_EQ(logon.DisplayName(), "sa@127.0.0.1:" + std::to_string(Port()) + ":" + TestDatabase());
    logon.Disconnect();
    EXPECT_FALSE(logon.Connection().Connected());
}

TEST_F(DBLogonTest, CommandLineValuesLogOnAndAWrongPasswordNamesTheDatabase) {
    std::string port = std::to_string(Port());
    TDBLogon logon("MsSql", nullptr);
    ASSERT_TRUE(logon.LogonFromParams(TParamList({"mssql_server=127.0.0.1", "port=" + port,
                                                  "database=" + TestDatabase(), "username=sa",
                                                  "mssql_password=secret", "auth=Server"})));
    EXPECT_EQ(CurrentDatabase(logon.Connection()), TestDatabase());

    std::string message = MessageOf([&] {
        logon.LogonFromParams(TParamList({"server=127.0.0.1", "port=" + port, "database=Shop", "username=sa",
                                          "password=wrong", "auth=server"}));
    });
    EXPECT_EQ(message.rfind("Can not via cmd login database Shop. Login failed for user 'sa'.", 0), 0u) << message;
    EXPECT_FALSE(logon.Connection().Connected());
}

TEST_F(DBLogonTest, AServerThatDoesNotAnswerFailsWithTheDriversMessage) {
    // A port that was just free: nothing listens there.
    int closedPort = 0;
    {
        test::TempDir data;
        stilbrook::testing::TestServerProcess gone(
            stilbrook::testing::TestServerProcess::BuiltServer("tds/tds-test-server"), {"--data", data.Path()});
        closedPort = gone.Port();
    }
    TDBLogon logon("MsSql", nullptr);
    std::string message = MessageOf([&] {
        logon.LogonFromParams(TParamList({"server=127.0.0.1", "port=" + std::to_string(closedPort),
                                          "database=Shop", "username=sa", "password=secret", "auth=server"}));
    });
    EXPECT_EQ(message.rfind("Can not via cmd login database Shop. ", 0), 0u) << message;
    EXPECT_NE(message.find("Unable to connect"), std::string::npos) << message;
    EXPECT_EQ(message.find("[FreeTDS]"), std::string::npos) << message;
}

TEST_F(DBLogonTest, TheTunnelCarriesTheLogonWhenTheSessionAsksForIt) {
    TMsSqlDBLogonOption options = Options();
    options.Server = "db.internal";
    options.Port = "1533";
    options.UseSSH = true;
    options.SSHOption.SSHHost = "bastion";
    options.SSHOption.SSHPort = 2222;
    options.SSHOption.SSHUserName = "tunnel";
    options.SSHOption.SSHPassword = "pw";
    auto tunnel = std::make_unique<RecordingTunnel>(Port(), "");
    RecordingTunnel& calls = *tunnel;
    TDBLogon logon("MsSql", std::move(tunnel));
    ASSERT_TRUE(logon.LogonFromIni(SessionFile(options), "SourceDB"));
    EXPECT_EQ(logon.Connection().Server, "127.0.0.1");
    EXPECT_EQ(logon.Connection().Port, Port());
    EXPECT_EQ(CurrentDatabase(logon.Connection()), TestDatabase());
    logon.Disconnect();
    EXPECT_EQ(calls.Calls, (std::vector<std::string>{"close", "open bastion:2222 tunnel/pw -> 1533", "close"}));
}

TEST_F(DBLogonTest, ATunnelFailureIsReportedAsAnSshFailure) {
    TMsSqlDBLogonOption options = Options();
    options.UseSSH = true;
    options.SSHOption.SSHHost = "bastion";
    TDBLogon logon("MsSql", std::make_unique<RecordingTunnel>(0, "Access denied."));
    EXPECT_EQ(MessageOf([&] { logon.LogonFromIni(SessionFile(options), "SourceDB"); }),
              "Can not via ini login database " + TestDatabase() + ". At SSH connect: Access denied.");
    EXPECT_FALSE(logon.Connection().Connected());
}

TEST_F(DBLogonTest, APortThatIsNotANumberMeans1433) {
    TMsSqlDBLogonOption options = Options();
    options.Port = "fourteen";
    TUniConnection connection;
    options.ApplyToConnection(connection);
    EXPECT_EQ(connection.Port, 1433);
    EXPECT_NE(connection.ConnectionString().find(";PORT=1433;"), std::string::npos) << connection.ConnectionString();
    TMsSqlDBLogonOption back;
    back.ReadFromConnection(connection);
    EXPECT_EQ(back.Port, "1433");
    EXPECT_EQ(back.Authentication, TMsSqlDBLogonOption::kServerAuthentication);
}

TEST_F(DBLogonTest, WindowsAuthenticationSendsNoUserOrPassword) {
    TMsSqlDBLogonOption options = Options();
    options.Authentication = TMsSqlDBLogonOption::kWindowsAuthentication;
    TUniConnection connection;
    options.ApplyToConnection(connection);
    EXPECT_EQ(connection.Authentication, TUniConnection::kWindowsAuthentication);
    EXPECT_EQ(connection.Username, "");
    EXPECT_EQ(connection.Password, "");
    std::string text = connection.ConnectionString();
    EXPECT_EQ(text.find("PWD="), std::string::npos) << text;
    EXPECT_NE(text.find("Trusted_Connection=Yes;"), std::string::npos) << text;
}

TEST_F(DBLogonTest, EnsureConnectedReopensAndReportsWhatStopsIt) {
    TDBLogon logon("MsSql", nullptr);
    ASSERT_TRUE(logon.LogonFromIni(SessionFile(Options()), "SourceDB"));
    EXPECT_TRUE(logon.EnsureConnected());
    logon.Connection().Disconnect();
    EXPECT_TRUE(logon.EnsureConnected());
    EXPECT_EQ(CurrentDatabase(logon.Connection()), TestDatabase());

    std::vector<std::string> errors;
    logon.OnError = [&](const std::string& message) { errors.push_back(message); };
    logon.Connection().Disconnect();
    logon.Connection().Password = "wrong";
    EXPECT_FALSE(logon.EnsureConnected());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Login failed for user 'sa'.", 0), 0u) << errors[0];
}

TEST(UniConnectionTest, ValuesThatCouldEndAnAttributeAreBraced) {
    test::TempDir data;
    const std::string password = "p;DATABASE=master;{x}";
    stilbrook::testing::TestServerProcess server(
        stilbrook::testing::TestServerProcess::BuiltServer("tds/tds-test-server"),
        {"--data", data.Path(), "--login", "sa:" + password});
    TUniConnection connection;
    connection.Server = "127.0.0.1";
    connection.Port = server.Port();
    connection.Database = "Shop";
    connection.Username = "sa";
    connection.Password = password;
    EXPECT_NE(connection.ConnectionString().find(";PWD={p;DATABASE=master;{x}};"), std::string::npos)
        << connection.ConnectionString();
    connection.Connect();
    TUniQuery query(connection);
    query.SQL = "select db_name()";
    query.Open();
    EXPECT_EQ(query.AsText(0), "Shop");
}

TEST(UniConnectionTest, DriverAndAttributesComeFromTheSettingsAndTextStaysUtf8) {
    TConfigSettings settings = TConfigSettings::Current();
    TConfigSettings saved = settings;
    settings.OdbcDriver = "FreeTDS";
    settings.OdbcAttributes = "TDS_Version=7.3";
    TConfigSettings::SetCurrent(settings);
    TUniConnection connection;
    TConfigSettings::SetCurrent(saved);
    connection.Server = "db1";
    connection.Database = "Shop";
    connection.Username = "sa";
    connection.Password = "pw";
    EXPECT_EQ(connection.ConnectionString(),
              "DRIVER=FreeTDS;SERVER=db1;PORT=1433;DATABASE=Shop;UID=sa;PWD=pw;TDS_Version=7.3;ClientCharset=UTF-8;");
    connection.DriverAttributes = "ClientCharset=UTF-8;TDS_Version=7.4;";
    EXPECT_EQ(connection.ConnectionString(),
              "DRIVER=FreeTDS;SERVER=db1;PORT=1433;DATABASE=Shop;UID=sa;PWD=pw;ClientCharset=UTF-8;TDS_Version=7.4;");
}

TEST(UniConnectionTest, TheDriverSettingsAreReadFromConfigIni) {
    test::TempDir dir;
    std::string path = dir.File("config.ini");
    std::ofstream(path) << "[MsSql]\nOdbcDriver=ODBC Driver 18 for SQL Server\n"
                           "OdbcAttributes=Encrypt=yes;TrustServerCertificate=yes\n";
    TConfigSettings settings = TConfigSettings::ReadFrom(path);
    EXPECT_EQ(settings.OdbcDriver, "ODBC Driver 18 for SQL Server");
    EXPECT_EQ(settings.OdbcAttributes, "Encrypt=yes;TrustServerCertificate=yes");
    TConfigSettings defaults = TConfigSettings::ReadFrom(dir.File("missing.ini"));
    EXPECT_EQ(defaults.OdbcDriver, "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so");
    EXPECT_EQ(defaults.OdbcAttributes, "TDS_Version=7.4;ClientCharset=UTF-8");
}

TEST(UniConnectionTest, AValueTheDriverCannotTakeIsRefusedRatherThanMisread) {
    TUniConnection connection;
    connection.Server = "127.0.0.1";
    connection.Password = "x};DATABASE=master";
    EXPECT_EQ(MessageOf([&] { connection.ConnectionString(); }),
              "The value of PWD holds \"};\", which the FreeTDS driver cannot take.");
    // Drivers that follow the ODBC rule read "}}" inside braces as "}".
    connection.Driver = "ODBC Driver 18 for SQL Server";
    connection.Port = 1500;
    std::string text = connection.ConnectionString();
    EXPECT_NE(text.find("SERVER=127.0.0.1,1500;"), std::string::npos) << text;
    EXPECT_NE(text.find("PWD={x}};DATABASE=master};"), std::string::npos) << text;
}

class UniDBObjectFactoryTest : public test::TdsServerFixture {};

TEST_F(UniDBObjectFactoryTest, TheKindsClassesAreFoundByName) {
    TUniDBObjectFactory factory("SQL Server", nullptr);
    EXPECT_EQ(factory.DatabaseType(), "MsSql");
    EXPECT_EQ(factory.ClassNameFor("DBHelper"), "UMsSqlDBHelper.TMsSqlDBHelper");
    EXPECT_NE(dynamic_cast<TMsSqlDBDictionary*>(&factory.Dictionary()), nullptr);
    EXPECT_NE(dynamic_cast<TMsSqlDBHelper*>(factory.NewHelper().get()), nullptr);
    EXPECT_NE(dynamic_cast<TMsSqlDBLogonOption*>(&factory.Logon().Options()), nullptr);
    auto creator = factory.NewTableCreator();
    EXPECT_NE(dynamic_cast<TMsSqlTableCreator*>(creator.get()), nullptr);
    EXPECT_EQ(creator->DefaultType, "nvarchar(255)");
}

TEST_F(UniDBObjectFactoryTest, AClassOfTheWrongKindIsRefusedByName) {
    TRttiUtil::RegisterClass("UOddDBLogonOption.TOddDBLogonOption",
                             [] { return std::unique_ptr<TObject>(std::make_unique<TTableInfo>()); });
    EXPECT_EQ(MessageOf([] { TUniDBObjectFactory factory("Odd", nullptr); }),
              "Cast Error: TObject to TDBLogonOption, Real type: TTableInfo");
    EXPECT_EQ(MessageOf([] { TUniDBObjectFactory factory("Nothing", nullptr); }),
              "Can not find class type: UNothingDBLogonOption.TNothingDBLogonOption");
}

TEST_F(UniDBObjectFactoryTest, TheFacadeAndExecutorWorkOnTheLoggedOnConnection) {
    test::IsolatedUserDirs dirs;
    TMsSqlDBLogonOption options;
    options.Server = "127.0.0.1";
    options.Port = std::to_string(Port());
    options.Database = TestDatabase();
    options.Username = kUser;
    options.Password = kPassword;
    options.Authentication = "server";
    std::string path = dirs.File("s.uld");
    options.SaveToIni(path, "SourceDB");

    TUniDBObjectFactory factory("SQL Server", nullptr);
    TDBFacade facade(factory);
    EXPECT_FALSE(facade.IsConnected());
    ASSERT_TRUE(factory.Logon().LogonFromIni(path, "SourceDB"));
    EXPECT_TRUE(facade.IsConnected());
    EXPECT_EQ(facade.GetConnectionName(), "sa@127.0.0.1:" + std::to_string(Port()) + ":" + TestDatabase());
    EXPECT_TRUE(factory.Executor().Execute("create table Made (v int)\nGO\ninsert into Made values (1)"));
    EXPECT_EQ(factory.Dictionary().GetTables("dbo"), (std::vector<std::string>{"Made"}));
    EXPECT_THROW(factory.Executor().Execute("select * from Unmade"), EUniError);
    EXPECT_TRUE(facade.Logoff());
    EXPECT_FALSE(facade.IsConnected());
}

}  // namespace
}  // namespace stilbrook
