#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "logon/MongoLogonFormController.h"
#include "logon/MsSqlLogonFormController.h"
#include "mongo/MongoLogon.h"
#include "mongo/MongoObjectFactory.h"
#include "sqlserver/DBLogon.h"
#include "base/LogonOption.h"
#include "sqlserver/MsSqlDBLogonOption.h"
#include "sqlserver/SSHConnection.h"
#include "mongo/MongoServerFixture.h"
#include "sqlserver/SshServerProcess.h"
#include "sqlserver/TdsServerFixture.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniDBDictionary.h"
#include "sqlserver/UniDBObjectFactory.h"
#include "support/FakeForm.h"
#include "support/IsolatedUserDirs.h"
#include "TestServerProcess.h"

namespace stilbrook {
namespace {

using test::FakeButton;
using test::FakeCheck;
using test::FakeCombo;
using test::FakeForm;
using test::FakeLabel;
using test::FakeSpin;
using test::FakeText;

/// The controls every logon form has, as its .ui file names them.
void AddLogonControls(FakeForm& form) {
    form.Add<FakeCombo>("cbbRecentDatabases");
    form.Add<FakeText>("edServer");
    form.Add<FakeSpin>("edtPort");
    form.Add<FakeText>("edUsername");
    form.Add<FakeText>("edPassword");
    form.Add<FakeCheck>("chkSavePassword");
    form.Add<FakeCombo>("cbbDatabase").Editable = true;
    form.Add<FakeButton>("btnConnect");
    form.Add<FakeButton>("btnHelp");
    form.Add<FakeLabel>("lblConnect");
}

/// A loopback port where nothing listens (a privileged port no test
/// machine serves), so a connect is refused at once.
constexpr int ClosedPort() { return 1; }

/// A server that takes connections and never says a word: the logon must
/// give up after its time-out instead of waiting for ever.
class SilentServer {
public:
    SilentServer() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("no silent server");
        }
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int Port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

/// The SQL Server logon form over the logon of a real object factory.
class MsSqlForm {
public:
    explicit MsSqlForm(std::unique_ptr<TDBTunnel> tunnel = nullptr)
        : factory("MsSql", std::move(tunnel)),
          controller(form, factory.Logon(), dynamic_cast<TUniDBDictionary&>(factory.Dictionary())) {
        AddLogonControls(form);
        form.Add<FakeCombo>("cbbAuthentication");
        form.Add<FakeCheck>("chkUseSSH");
        form.Add<FakeText>("edSSHHost");
        form.Add<FakeSpin>("edtSSHPort");
        form.Add<FakeText>("edSSHUserName");
        form.Add<FakeText>("edSSHPassword");
        form.Add<FakeCheck>("chkSSHSavePassword");
        controller.Bind();
    }

    template <class T>
    T& Get(const std::string& name) {
        return form.Get<T>(name);
    }
    /// Fills the fields as a user would for a SQL Server login.
    void Type(int port, const std::string& user, const std::string& password, const std::string& database) {
        Get<FakeText>("edServer").Value = "127.0.0.1";
        Get<FakeSpin>("edtPort").Number = port;
        Get<FakeCombo>("cbbAuthentication").UserSelect(TMsSqlDBLogonOption::kServerAuthentication);
        Get<FakeText>("edUsername").Value = user;
        Get<FakeText>("edPassword").Value = password;
        Get<FakeCombo>("cbbDatabase").SetText(database);
    }
    std::string Status() { return Get<FakeLabel>("lblConnect").Value; }
    TLabelColor StatusColor() { return Get<FakeLabel>("lblConnect").Color; }

    FakeForm form{"MsSqlLogonForm"};
    TUniDBObjectFactory factory;
    TMsSqlLogonFormController controller;
};

class MsSqlLogonFormTest : public test::TdsServerFixture {
protected:
    test::IsolatedUserDirs dirs_;
};

TEST_F(MsSqlLogonFormTest, AFirstLogonShowsTheDefaultsWithTheAccountGreyedForWindowsAuthentication) {
    MsSqlForm form;
    EXPECT_EQ(form.Get<FakeText>("edServer").Value, "localhost");
    EXPECT_EQ(form.Get<FakeSpin>("edtPort").Number, 1433);
    EXPECT_EQ(form.Get<FakeCombo>("cbbAuthentication").Text(), "Windows Authentication");
    EXPECT_EQ(form.Get<FakeCombo>("cbbDatabase").Text(), "master");
    EXPECT_EQ(form.Status(), "Not Connected.");
    for (const char* name : {"edUsername", "edPassword", "chkSavePassword"}) {
        EXPECT_FALSE(form.form.Get<TControl>(name).IsEnabled()) << name;
    }
    for (const char* name : {"edSSHHost", "edtSSHPort", "edSSHUserName", "edSSHPassword"}) {
        EXPECT_FALSE(form.form.Get<TControl>(name).IsEnabled()) << name;
    }

    form.Get<FakeCombo>("cbbAuthentication").UserSelect("SQL Server Authentication");
    EXPECT_TRUE(form.Get<FakeText>("edUsername").Enabled);
    EXPECT_TRUE(form.Get<FakeCheck>("chkSavePassword").Enabled);
    form.Get<FakeCheck>("chkUseSSH").UserClick();
    EXPECT_TRUE(form.Get<FakeText>("edSSHHost").Enabled);
}

TEST_F(MsSqlLogonFormTest, ConnectingSavesTheLogonWhichTheNextFormShowsAsTheLastOne) {
    {
        MsSqlForm form;
        form.Type(Port(), kUser, kPassword, TestDatabase());
        form.controller.Connect();
        EXPECT_TRUE(form.factory.Connection().IsConnected());
        EXPECT_EQ(form.Status(), "Connected.");
        EXPECT_EQ(form.StatusColor(), TLabelColor::Good);
    }
    const std::string name = std::string(kUser) + "@127.0.0.1:" + std::to_string(Port()) + ":" + TestDatabase();
    EXPECT_EQ(TLogonOption::RecentLogons("Software\\Veltrane\\SqlServerList"), std::vector<std::string>{name});
    EXPECT_EQ(TLogonOption::LastLogon("Software\\Veltrane\\SqlServerList", ""), name);

    MsSqlForm again;
    EXPECT_EQ(again.Get<FakeCombo>("cbbRecentDatabases").Text(), name);
    EXPECT_EQ(again.Get<FakeText>("edServer").Value, "127.0.0.1");
    EXPECT_EQ(again.Get<FakeSpin>("edtPort").Number, Port());
    EXPECT_EQ(again.Get<FakeCombo>("cbbAuthentication").Text(), "SQL Server Authentication");
    EXPECT_TRUE(again.Get<FakeText>("edUsername").Enabled);
    EXPECT_EQ(again.Get<FakeText>("edUsername").Value, kUser);
    EXPECT_EQ(again.Get<FakeText>("edPassword").Value, "") << "Save Password was off";
    EXPECT_EQ(again.Get<FakeCombo>("cbbDatabase").Text(), TestDatabase());
}

TEST_F(MsSqlLogonFormTest, FailuresShowCannotConnectAndRaiseTheServersMessage) {
    SilentServer silent;
    struct Case {
        const char* what;
        int port;
        const char* password;
        const char* message;
    };
    const Case cases[] = {
        {"wrong password", Port(), "wrong", "Login failed"},
        {"nothing listens", ClosedPort(), kPassword, ""},
        {"the server never answers", silent.Port(), kPassword, "Timeout expired"},
    };
    for (const Case& c : cases) {
        MsSqlForm form;
        form.factory.Logon().Connection().LoginTimeout = 2;  // "MsSql"/"LoginTimeout" of the settings
        form.Type(c.port, kUser, c.password, TestDatabase());
        auto started = std::chrono::steady_clock::now();
        try {
            form.controller.Connect();
            ADD_FAILURE() << c.what << ": connected";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.what << ": " << error.what();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << c.what;
        EXPECT_EQ(form.Status(), "Cannot Connect.") << c.what;
        EXPECT_EQ(form.StatusColor(), TLabelColor::Bad) << c.what;
        EXPECT_FALSE(form.factory.Connection().IsConnected()) << c.what;
        EXPECT_FALSE(form.form.Busy) << c.what << ": the busy cursor stays";
        EXPECT_TRUE(TLogonOption::RecentLogons("Software\\Veltrane\\SqlServerList").empty()) << c.what;
    }
}

TEST_F(MsSqlLogonFormTest, AnEmptyServerIsAskedForBeforeAnythingRuns) {
    MsSqlForm form;
    form.Get<FakeText>("edServer").Value = "  ";
    form.controller.Connect();
    EXPECT_EQ(form.form.Messages, std::vector<std::string>{"Please input Server."});
    EXPECT_EQ(form.Get<FakeText>("edServer").FocusCount, 1);
    EXPECT_EQ(form.Status(), "Not Connected.");
    EXPECT_EQ(form.form.BusyCount, 0);
}

TEST_F(MsSqlLogonFormTest, TheDatabaseListComesFromTheServerOnlyWhenTheTypedTextChanged) {
    Db();  // creates the test's database
    MsSqlForm form;
    form.Type(Port(), kUser, kPassword, "nosuchdb");
    auto& database = form.Get<FakeCombo>("cbbDatabase");
    database.UserDropDown();
    EXPECT_NE(std::find(database.List.begin(), database.List.end(), TestDatabase()), database.List.end());
    EXPECT_EQ(database.Text(), database.List.front()) << "an unknown database gives way to the first";
    EXPECT_FALSE(form.factory.Connection().IsConnected()) << "listing closes the connection";
    EXPECT_EQ(form.form.BusyCount, 1);

    database.UserDropDown();
    EXPECT_EQ(form.form.BusyCount, 1) << "the same text is not listed again";

    database.SetText(TestDatabase());
    database.UserDropDown();
    EXPECT_EQ(form.form.BusyCount, 2);
    EXPECT_EQ(database.Text(), TestDatabase()) << "a listed database is kept";

    MsSqlForm wrong;
    wrong.Type(Port(), kUser, "wrong", "master");
    wrong.Get<FakeCombo>("cbbDatabase").UserDropDown();
    ASSERT_EQ(wrong.form.Messages.size(), 1u);
    EXPECT_NE(wrong.form.Messages[0].find("Login failed"), std::string::npos) << wrong.form.Messages[0];
}

TEST_F(MsSqlLogonFormTest, UseModesCaptionTheFormAndItsButton) {
    MsSqlForm config;
    config.controller.SetUseMode(TFormUseMode::fumConfig);
    EXPECT_EQ(config.Get<FakeButton>("btnConnect").Text, "Test Connection");
    EXPECT_EQ(config.Status(), "");
    config.Type(Port(), kUser, kPassword, TestDatabase());
    config.controller.Connect();
    EXPECT_EQ(config.Status(), "Successful!");

    MsSqlForm single;
    int closed = 0;
    single.controller.OnClose = [&] { ++closed; };
    single.controller.SetUseMode(TFormUseMode::fumSingleLogon);
    EXPECT_EQ(single.form.Caption, "Logon - Stilbrook");
    single.Type(Port(), kUser, kPassword, TestDatabase());
    single.controller.Connect();
    EXPECT_EQ(closed, 1);

    MsSqlForm switching;
    switching.controller.SetUseMode(TFormUseMode::fumSwitchLogon);
    EXPECT_FALSE(switching.Get<FakeButton>("btnConnect").Visible);
    EXPECT_FALSE(switching.Get<FakeButton>("btnHelp").Visible);
    EXPECT_FALSE(switching.Get<FakeLabel>("lblConnect").Visible);

    std::string page;
    switching.controller.OnHelp = [&](const std::string& asked) { page = asked; };
    switching.Get<FakeButton>("btnHelp").Click();
    EXPECT_EQ(page, "mssql_logon.html");
}

/// The SSH page against a real sshd forwarding to the test database server.
class MsSqlLogonFormSshTest : public MsSqlLogonFormTest {
protected:
    static void SetUpTestSuite() {
        MsSqlLogonFormTest::SetUpTestSuite();
        try {
            ssh_ = new test::SshServerProcess();
        } catch (const std::exception& error) {
            sshError_ = error.what();
        }
    }
    static void TearDownTestSuite() {
        delete ssh_;
        ssh_ = nullptr;
        MsSqlLogonFormTest::TearDownTestSuite();
    }
    void SetUp() override { ASSERT_NE(ssh_, nullptr) << "The SSH test server did not start: " << sshError_; }

    static void TypeTunnel(MsSqlForm& form) {
        form.Get<FakeCheck>("chkUseSSH").UserClick();
        form.Get<FakeText>("edSSHHost").Value = "127.0.0.1";
        form.Get<FakeSpin>("edtSSHPort").Number = ssh_->Port();
        form.Get<FakeText>("edSSHUserName").Value = ssh_->User();
        form.Get<FakeText>("edSSHPassword").Value = ssh_->Password();
    }

    static inline test::SshServerProcess* ssh_ = nullptr;
    static inline std::string sshError_;
};

TEST_F(MsSqlLogonFormSshTest, TheHostKeyQuestionShowsTheFingerprintAndOkConnectsThroughTheTunnel) {
    Db();
    {
        MsSqlForm declined(std::make_unique<TSSHConnection>());
        declined.form.ConfirmAnswer = false;
        declined.Type(Port(), kUser, kPassword, TestDatabase());
        TypeTunnel(declined);
        EXPECT_ANY_THROW(declined.controller.Connect());
        EXPECT_EQ(declined.Status(), "Cannot Connect.");
        ASSERT_EQ(declined.form.Questions.size(), 1u);
        EXPECT_NE(declined.form.Questions[0].find("Fingerprint for the key received from server: " +
                                                  ssh_->HostKeyFingerprint()),
                  std::string::npos)
            << declined.form.Questions[0];
    }
    MsSqlForm form(std::make_unique<TSSHConnection>());
    form.Type(Port(), kUser, kPassword, TestDatabase());
    TypeTunnel(form);
    form.controller.Connect();
    EXPECT_EQ(form.form.Questions.size(), 1u) << "a declined key was not kept, so it is asked again";
    EXPECT_EQ(form.Status(), "Connected.");
    EXPECT_EQ(form.factory.Logon().Connection().Server, "127.0.0.1");
    EXPECT_NE(form.factory.Logon().Connection().Port, Port()) << "the connection goes to the tunnel's local port";

    MsSqlForm again(std::make_unique<TSSHConnection>());
    EXPECT_TRUE(again.Get<FakeCheck>("chkUseSSH").Value) << "the saved logon keeps its tunnel";
    EXPECT_EQ(again.Get<FakeSpin>("edtSSHPort").Number, ssh_->Port());
    EXPECT_EQ(again.Get<FakeText>("edSSHUserName").Value, ssh_->User());
    EXPECT_EQ(again.Get<FakeText>("edServer").Value, "127.0.0.1");
    EXPECT_EQ(again.Get<FakeSpin>("edtPort").Number, Port());
}

/// The MongoDB logon form over a logon to a real mongo-test-server that
/// asks for a login.
class MongoLogonFormTest : public test::MongoServerFixture {
protected:
    MongoLogonFormTest() {
        AddLogonControls(form_);
        controller_.Bind();
    }

    void Type(int port, const std::string& user, const std::string& password, const std::string& database) {
        form_.Get<FakeText>("edServer").Value = "127.0.0.1";
        form_.Get<FakeSpin>("edtPort").Number = port;
        form_.Get<FakeText>("edUsername").Value = user;
        form_.Get<FakeText>("edPassword").Value = password;
        form_.Get<FakeCombo>("cbbDatabase").SetText(database);
    }
    std::string Status() { return form_.Get<FakeLabel>("lblConnect").Value; }

    test::IsolatedUserDirs dirs_;
    FakeForm form_{"MongoLogonForm"};
    TMongoLogon logon_;
    TMongoLogonFormController controller_{form_, logon_};
};

TEST_F(MongoLogonFormTest, ConnectingSavesTheLogonAsTheLastDestination) {
    EXPECT_EQ(form_.Get<FakeText>("edServer").Value, "localhost");
    EXPECT_EQ(form_.Get<FakeSpin>("edtPort").Number, 27017);
    EXPECT_EQ(form_.Get<FakeCombo>("cbbDatabase").Text(), "test");

    Type(server_->Port(), kUser, kPassword, "shop");
    form_.Get<FakeCheck>("chkSavePassword").Value = true;
    controller_.Connect();
    EXPECT_TRUE(logon_.IsConnected());
    EXPECT_EQ(Status(), "Connected.");
    const std::string name = std::string(kUser) + "@127.0.0.1:" + std::to_string(server_->Port()) + ":shop";
    EXPECT_EQ(TLogonOption::LastLogon("Software\\Veltrane\\MongoList", "Dest"), name);

    FakeForm next("MongoLogonForm");
    AddLogonControls(next);
    TMongoLogon nextLogon;
    TMongoLogonFormController nextController(next, nextLogon);
    nextController.Bind();
    EXPECT_EQ(next.Get<FakeCombo>("cbbRecentDatabases").Text(), name);
    EXPECT_EQ(next.Get<FakeText>("edPassword").Value, kPassword) << "Save Password was on";
    EXPECT_EQ(next.Get<FakeCombo>("cbbDatabase").Text(), "shop");
    nextController.RefreshStatus();
    EXPECT_EQ(next.Get<FakeLabel>("lblConnect").Value, "Not Connected.");
}

TEST_F(MongoLogonFormTest, WrongCredentialsAndAnUnreachableServerShowCannotConnect) {
    SilentServer silent;
    struct Case {
        const char* what;
        int port;
        const char* password;
        const char* message;
    };
    const Case cases[] = {
        {"wrong password", server_->Port(), "wrong", "failed to authenticate as \"loader\""},
        {"nothing listens", ClosedPort(), kPassword, "failed to connect"},
        {"the server never answers", silent.Port(), kPassword, "failed to connect"},
    };
    for (const Case& c : cases) {
        Type(c.port, kUser, c.password, "shop");
        auto started = std::chrono::steady_clock::now();
        try {
            controller_.Connect();
            ADD_FAILURE() << c.what << ": connected";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.what << ": " << error.what();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << c.what;
        EXPECT_EQ(Status(), "Cannot Connect.") << c.what;
        EXPECT_FALSE(logon_.IsConnected()) << c.what;
    }
    EXPECT_TRUE(TLogonOption::RecentLogons("Software\\Veltrane\\MongoList").empty());
}

TEST_F(MongoLogonFormTest, TheDatabaseListIsReadThroughAdminAndClosesTheConnection) {
    Type(server_->Port(), kUser, kPassword, "shop");
    controller_.Connect();
    logon_.Connection().RunCommand("{ \"create\": \"orders\" }");

    auto& database = form_.Get<FakeCombo>("cbbDatabase");
    database.UserDropDown();
    EXPECT_NE(std::find(database.List.begin(), database.List.end(), "shop"), database.List.end());
    EXPECT_EQ(database.Text(), "shop");
    EXPECT_FALSE(logon_.IsConnected()) << "listing closes the connection, also one that was open before";
    EXPECT_EQ(Status(), "Not Connected.");
}

}  // namespace
}  // namespace stilbrook
