#include <gtest/gtest.h>

#include <fstream>

#include "base/ParamList.h"
#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "sqlserver/MsSqlDBLogonOption.h"
#include "support/IsolatedUserDirs.h"

namespace stilbrook {
namespace {

class MsSqlDBLogonOptionTest : public ::testing::Test {
protected:
    static TMsSqlDBLogonOption Sample() {
        TMsSqlDBLogonOption option;
        option.Server = "db1\\SQLEXPRESS";
        option.Port = "1444";
        option.Database = "Shop";
        option.Username = "sa";
        option.Password = "p@ss";
        option.Authentication = TMsSqlDBLogonOption::kServerAuthentication;
        option.SavePassword = false;
        return option;
    }
    test::IsolatedUserDirs dirs_;
};

TEST_F(MsSqlDBLogonOptionTest, InstanceNamesAreStoredWithSlashesAndListedWithBackslashes) {
    TMsSqlDBLogonOption option = Sample();
    option.SavePassword = true;
    EXPECT_EQ(option.GetDisplayName(), "sa@db1\\SQLEXPRESS:1444:Shop");
    option.SaveToRegistry(option.GetDisplayName());
    TSettingsStore store;
    EXPECT_TRUE(store.KeyExists("Software\\Veltrane\\SqlServerList\\sa@db1//SQLEXPRESS:1444:Shop"));
    EXPECT_EQ(TLogonOption::RecentLogons("Software\\Veltrane\\SqlServerList"),
              (std::vector<std::string>{"sa@db1\\SQLEXPRESS:1444:Shop"}));

    TMsSqlDBLogonOption loaded;
    loaded.LoadFromRegistry("sa@db1\\SQLEXPRESS:1444:Shop");
    EXPECT_EQ(loaded.Server, option.Server);
    EXPECT_EQ(loaded.Password, "p@ss");
    EXPECT_EQ(loaded.Authentication, option.Authentication);
}

TEST_F(MsSqlDBLogonOptionTest, SessionFileKeepsThePasswordEvenWithoutSavePassword) {
    TMsSqlDBLogonOption option = Sample();
    option.SaveToRegistry("entry");
    TMsSqlDBLogonOption fromRegistry;
    fromRegistry.LoadFromRegistry("entry");
    EXPECT_EQ(fromRegistry.Password, "") << "the registry keeps no password without Save Password";

    std::string path = dirs_.File("s.uld");
    option.SaveToIni(path, "SourceDB");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadSection("SourceDB"),
              (std::vector<std::string>{"SavePassword", "PasswordEncrypted", "Password", "UseUnicode",
                                        "UseSSH", "DBType", "Server", "Port", "Authentication",
                                        "Username", "Database"}));
    EXPECT_EQ(ini.ReadString("SourceDB", "DBType", ""), "SQL Server");
    TMsSqlDBLogonOption fromFile;
    fromFile.LoadFromIni(path, "SourceDB");
    EXPECT_EQ(fromFile.Password, "p@ss");
    EXPECT_EQ(fromFile.Port, "1444");
}

TEST_F(MsSqlDBLogonOptionTest, TunnelValuesAreKeptOnlyWhenTheTunnelIsOn) {
    TMsSqlDBLogonOption option = Sample();
    option.UseSSH = true;
    option.SSHOption.SSHHost = "gateway";
    option.SSHOption.SSHPort = 2222;
    option.SSHOption.SSHUserName = "tunnel";
    option.SSHOption.SSHPassword = "ssh-pw";
    std::string path = dirs_.File("ssh.uld");
    option.SaveToIni(path, "SourceDB");
    TMsSqlDBLogonOption loaded;
    loaded.LoadFromIni(path, "SourceDB");
    EXPECT_TRUE(loaded.UseSSH);
    EXPECT_EQ(loaded.SSHOption.SSHHost, "gateway");
    EXPECT_EQ(loaded.SSHOption.SSHPort, 2222);
    EXPECT_EQ(loaded.SSHOption.SSHPassword, "ssh-pw");
    EXPECT_NE(TIniFile(path).ReadString("SourceDB", "SSHPassword", ""), "ssh-pw");
    EXPECT_EQ(loaded.GetDescription(), "DBType: SQL Server, UseSSH: -1, UseUnicode: False");
}

TEST_F(MsSqlDBLogonOptionTest, CommandLineAuthenticationAndPort) {
    struct Case {
        std::vector<std::string> params;
        bool serverAuth;
        int port;
    };
    const Case cases[] = {
        {{"mssql_auth=server", "mssql_port=1500"}, true, 1500},
        {{"auth=SQL SERVER AUTHENTICATION", "port=abc"}, true, 1433},
        {{"mssql_auth=Server", "port="}, true, 1433},
        {{"mssql_auth=windows"}, false, 1433},
        {{"auth=anything"}, false, 1433},
    };
    for (const auto& c : cases) {
        TMsSqlDBLogonOption option;
        option.LoadFromParams(TParamList(c.params));
        EXPECT_EQ(option.UsesServerAuthentication(), c.serverAuth) << c.params[0];
        EXPECT_EQ(option.PortNumber(), c.port) << c.params[0];
    }
    TMsSqlDBLogonOption option = Sample();
    EXPECT_EQ(option.GetCmdLineParams(),
              " mssql_username=\"sa\" mssql_password=\"p@ss\" mssql_server=\"db1\\SQLEXPRESS\" "
              "mssql_port=\"1444\" mssql_database=\"Shop\" mssql_auth=\"SQL Server Authentication\"");
}

TEST_F(MsSqlDBLogonOptionTest, ValidateNamesTheFirstMissingField) {
    TMsSqlDBLogonOption option;
    EXPECT_FALSE(option.Validate());
    EXPECT_EQ(option.ErrorMessage, "Please choose Server.");
    option.Server = "s";
    EXPECT_FALSE(option.Validate());
    EXPECT_EQ(option.ErrorMessage, "Please choose Database.");
    option.Database = "d";
    EXPECT_FALSE(option.Validate());
    EXPECT_EQ(option.ErrorMessage, "Please choose Authentication.");
    option.Authentication = "Windows Authentication";
    EXPECT_TRUE(option.Validate());
}

}  // namespace
}  // namespace stilbrook
