#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "base/ParamList.h"
#include "mongo/MongoLogonOption.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "support/IsolatedUserDirs.h"

namespace stilbrook {
namespace {

class MongoLogonOptionTest : public ::testing::Test {
protected:
    static TMongoLogonOption Sample() {
        TMongoLogonOption option;
        option.Host = "db.example.org";
        option.Port = 27018;
        option.Database = "warehouse";
        option.Username = "loader";
        option.Password = "s3cret \"quoted\"";
        option.SavePassword = true;
        return option;
    }
    static void ExpectSameLogon(const TMongoLogonOption& a, const TMongoLogonOption& b) {
        EXPECT_EQ(a.Host, b.Host);
        EXPECT_EQ(a.Port, b.Port);
        EXPECT_EQ(a.Database, b.Database);
        EXPECT_EQ(a.Username, b.Username);
        EXPECT_EQ(a.Password, b.Password);
    }
    test::IsolatedUserDirs dirs_;
};

TEST_F(MongoLogonOptionTest, SavedLogonRoundTripsWithAnEncipheredPassword) {
    TMongoLogonOption saved = Sample();
    saved.SaveToRegistry(saved.GetDisplayName());
    EXPECT_EQ(saved.GetDisplayName(), "loader@db.example.org:27018:warehouse");

    std::string key = "Software\\Veltrane\\MongoList\\loader@db.example.org:27018:warehouse";
    TSettingsStore store;
    EXPECT_EQ(store.GetValueNames(key),
              (std::vector<std::string>{"Save Password", "PasswordEncrypted", "Password", "Host",
                                        "Port", "Database", "Username"}));
    EXPECT_NE(store.ReadString(key, "Password").value_or(""), saved.Password);

    TMongoLogonOption loaded;
    loaded.LoadFromRegistry(saved.GetDisplayName());
    ExpectSameLogon(loaded, saved);
    EXPECT_EQ(TLogonOption::RecentLogons("Software\\Veltrane\\MongoList"),
              (std::vector<std::string>{"loader@db.example.org:27018:warehouse"}));
}

TEST_F(MongoLogonOptionTest, WithoutSavePasswordTheRegistryKeepsNoPassword) {
    TMongoLogonOption saved = Sample();
    saved.SavePassword = false;
    saved.SaveToRegistry("anon");
    TMongoLogonOption loaded;
    loaded.LoadFromRegistry("anon");
    EXPECT_EQ(loaded.Password, "");
    EXPECT_FALSE(loaded.SavePassword);
}

TEST_F(MongoLogonOptionTest, SessionFileSectionKeepsThePasswordEncipheredAndTheFilePrivate) {
    std::string path = dirs_.File("session.uld");
    std::ofstream(path) << "[Convert]\nCollection=people\n";
    TMongoLogonOption saved = Sample();
    saved.SavePassword = false;
    saved.SaveToIni(path, "TargetDB");

    TIniFile ini(path);
    EXPECT_EQ(ini.ReadSection("TargetDB"),
              (std::vector<std::string>{"SavePassword", "PasswordEncrypted", "Password", "DBType",
                                        "Host", "Port", "Database", "Username"}));
    EXPECT_EQ(ini.ReadString("TargetDB", "DBType", ""), "Mongo");
    EXPECT_EQ(ini.ReadString("Convert", "Collection", ""), "people");
    EXPECT_NE(ini.ReadString("TargetDB", "Password", ""), "");
    EXPECT_NE(ini.ReadString("TargetDB", "Password", ""), saved.Password);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    TMongoLogonOption loaded;
    loaded.LoadFromIni(path, "TargetDB");
    ExpectSameLogon(loaded, saved);
}

TEST_F(MongoLogonOptionTest, SessionFileDefaults) {
    std::string path = dirs_.File("empty.uld");
    std::ofstream(path) << "[TargetDB]\n";
    TMongoLogonOption loaded;
    loaded.LoadFromIni(path, "TargetDB");
    EXPECT_EQ(loaded.Host, "localhost");
    EXPECT_EQ(loaded.Port, 27017);
    EXPECT_EQ(loaded.Database, "test");
    EXPECT_EQ(loaded.Username, "");
}

TEST_F(MongoLogonOptionTest, CommandLineFormReadsBackTheSameLogon) {
    TMongoLogonOption saved = Sample();
    saved.Password = "pw";
    EXPECT_EQ(saved.GetCmdLineParams(),
              " mongo_username=\"loader\" mongo_password=\"pw\" mongo_host=\"db.example.org\" "
              "mongo_database=\"warehouse\" mongo_port=\"27018\"");
    // The shell removes the quotes before the program sees the parameters.
    TMongoLogonOption loaded;
    loaded.LoadFromParams(TParamList({"mongo_username=loader", "mongo_password=pw",
                                      "mongo_host=db.example.org", "mongo_database=warehouse",
                                      "mongo_port=27018"}));
    ExpectSameLogon(loaded, saved);

    TMongoLogonOption plain;
    plain.LoadFromParams(TParamList({"HOST= mongo1 ", "Port=27019", "database=x"}));
    EXPECT_EQ(plain.Host, "mongo1");
    EXPECT_EQ(plain.Port, 27019);
    EXPECT_EQ(plain.Database, "x");
}

TEST_F(MongoLogonOptionTest, APortThatIsNotANumberFailsTheLogon) {
    TMongoLogonOption option;
    EXPECT_THROW(option.LoadFromParams(TParamList({"host=h", "port=abc"})), EStilbrook);
    EXPECT_THROW(option.LoadFromParams(TParamList({"host=h"})), EStilbrook);
}

TEST_F(MongoLogonOptionTest, ValidateNeedsAHost) {
    TMongoLogonOption option;
    EXPECT_FALSE(option.Validate());
    EXPECT_EQ(option.ErrorMessage, "Please enter Host (hostname or ip).");
    option.Host = "h";
    EXPECT_TRUE(option.Validate());
}

}  // namespace
}  // namespace stilbrook
