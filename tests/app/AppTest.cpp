#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ConvertApp.h"
#include "app/Pellucor.h"
#include "app/Stilbrook.h"
#include "app/Usage.h"
#include "base/ConfigSettings.h"
#include "engine/ConvertSettings.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "platform/Exceptions.h"
#include "platform/SettingsStore.h"
#include "session/ConvertGlobalStore.h"
#include "sqlserver/DBLogon.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniDBObjectFactory.h"
#include "support/IsolatedUserDirs.h"

namespace stilbrook {
namespace {

void SetArguments(std::vector<const char*> arguments) {
    TApp::SetProcessArguments(static_cast<int>(arguments.size()), arguments.data());
}

class AppTest : public ::testing::Test {
protected:
    void TearDown() override {
        TApp::FreeInstance();
        SetArguments({"stilbrook"});
    }
    test::IsolatedUserDirs dirs_;
};

TEST(AppNameTest, FirstCaseSensitiveExeIsRemoved) {
    const std::pair<std::string, std::string> cases[] = {
        {"/usr/bin/stilbrook", "stilbrook"},
        {"stilbrook.exe", "stilbrook"},
        {"/opt/Other.EXE", "Other.EXE"},
        {"a.exe.exe", "a.exe"},
        {"tool.executable", "toolcutable"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(TApp::AppNameFromPath(path), name) << path;
}

TEST_F(AppTest, AccessorsRaiseTheirMessagesWithoutASingleton) {
    auto expectMessage = [](auto call, const char* message) {
        try {
            call();
            ADD_FAILURE() << "expected " << message;
        } catch (const EStilbrook& error) {
            EXPECT_STREQ(error.what(), message);
        }
    };
    expectMessage([] { TApp::Instance(); }, "TApp not create.");
    expectMessage([] { TConvertApp::ConvertApp(); }, "TConvertApp not create.");
    expectMessage([] { TPellucor::Pellucor(); }, "TPellucor not create.");
    EXPECT_FALSE(IsGuiRun());
}

TEST_F(AppTest, InstanceCreatesOneSingletonAndPublishesTheSessionFactory) {
    SetArguments({"/usr/local/bin/stilbrook", "session=x.uld"});
    TStilbrook& app = TStilbrook::Instance();
    EXPECT_EQ(&TStilbrook::Instance(), &app);
    EXPECT_EQ(&TApp::Instance(), &app);
    EXPECT_EQ(&TPellucor::Pellucor(), &app);
    EXPECT_EQ(app.AppName(), "stilbrook");
    EXPECT_EQ(&TConvertGlobalStore::SessionObjectFactory().Get(), &app.SessionObjectFactory());

    TApp::FreeInstance();
    EXPECT_FALSE(TApp::HasInstance());
    EXPECT_FALSE(TConvertGlobalStore::SessionObjectFactory().IsSet());
}

TEST_F(AppTest, AnyParameterSelectsTheCommandLineRun) {
    SetArguments({"stilbrook", "not-a-known-parameter"});
    TStilbrook& app = TStilbrook::Instance();
    EXPECT_TRUE(app.IsCommandLineRun());
    TConvertSettings::SetProgressStepCap(7);
    app.Run();
    EXPECT_FALSE(app.GuiRun());
    EXPECT_EQ(TConvertSettings::ProgressStepCap(), 1000);
    EXPECT_FALSE(std::filesystem::exists(dirs_.DataHome() + "/stilbrook/exception.log"));
}

/// A command-line run that breaks before it can log anything.
class BrokenCommandLineApp : public TApp {
public:
    int RunCommandLine() override { throw EInOutError("the run broke"); }
    int RunGui() override { return 0; }
};

TEST_F(AppTest, AFailureEscapingTheCommandLineRunIsToldOnStandardError) {
    SetArguments({"stilbrook", "session=x.uls"});
    BrokenCommandLineApp app;
    ::testing::internal::CaptureStderr();
    int exitCode = app.Run();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "the run broke\n");
    EXPECT_EQ(exitCode, 1);
}

TEST_F(AppTest, GraphicalRunLogsErrorsToExceptionLogOnlyWhileItRuns) {
    SetArguments({"/opt/Other.EXE"});
    TStilbrook& app = TStilbrook::Instance();
    EXPECT_FALSE(app.IsCommandLineRun());
    app.Run();
    EXPECT_TRUE(app.GuiRun());
    std::string logPath = dirs_.DataHome() + "/Other.EXE/exception.log";
    EXPECT_TRUE(std::filesystem::is_directory(dirs_.DataHome() + "/Other.EXE"));
    TLog::GetLogger().Error("after the run");
    EXPECT_FALSE(std::filesystem::exists(logPath)) << "nothing is written once the run ended";
}

TEST_F(AppTest, SystemInfoNamesLanguageAndDecimalSeparator) {
    SetArguments({"stilbrook", "x"});
    std::string info = TStilbrook::Instance().GetSystemInfo();
    EXPECT_NE(info.find("\r\nSystem Language: "), std::string::npos) << info;
    EXPECT_NE(info.find("\r\nSystem Decimal Separator: "), std::string::npos) << info;
}

TEST_F(AppTest, StartDialogFlagDefaultsToShownAndIsStoredNegated) {
    const char* key = "Software\\Veltrane\\Stilbrook";
    TSettingsStore store;
    TAppSettings::Load();
    EXPECT_TRUE(TAppSettings::ShowLaunch());
    EXPECT_EQ(store.ReadString(key, "NotShowLaunch"), std::optional<std::string>(""));

    TAppSettings::SetShowLaunch(false);
    EXPECT_EQ(store.ReadString(key, "NotShowLaunch"), std::optional<std::string>("-1"));
    TAppSettings::Load();
    EXPECT_FALSE(TAppSettings::ShowLaunch());

    TAppSettings::SetShowLaunch(true);
    EXPECT_EQ(store.ReadString(key, "NotShowLaunch"), std::optional<std::string>("0"));
    store.WriteString(key, "NotShowLaunch", "garbage");
    TAppSettings::Load();
    EXPECT_TRUE(TAppSettings::ShowLaunch());
}

TEST_F(AppTest, ConfigFileKeysAndFallbacks) {
    struct Case {
        const char* text;
        int readBuffer;
        const char* fieldType;
        bool skipEmpty;
    };
    const Case cases[] = {
        {"", 50, "", false},
        {"[DBRead]\nReadBuffer=200\n[Unload]\nReadBuffer=300\n", 200, "", false},
        {"[DBRead]\nReadBuffer=50\n[Unload]\nReadBuffer=300\n", 300, "", false},
        {"[Unload]\nReadBuffer=20\n", 20, "", false},
        {"[DBImport]\nDefaultFieldType=nvarchar(255)\n[DBExport]\nNotCreateEmptyExportFile=1\n",
         50, "nvarchar(255)", true},
    };
    for (const auto& c : cases) {
        std::string path = dirs_.File("config.ini");
        std::ofstream(path, std::ios::trunc) << c.text;
        TConfigSettings settings = TConfigSettings::ReadFrom(path);
        EXPECT_EQ(settings.ReadBuffer, c.readBuffer) << c.text;
        EXPECT_EQ(settings.DefaultFieldType, c.fieldType) << c.text;
        EXPECT_EQ(settings.NotCreateEmptyExportFile, c.skipEmpty) << c.text;
    }
    EXPECT_EQ(TConfigSettings::ReadFrom(dirs_.File("absent.ini")).ReadBuffer, 50);
}

TEST_F(AppTest, ConfigFileIsReadFromTheProductDataFolderAtStartUp) {
    std::filesystem::create_directories(dirs_.DataHome() + "/Stilbrook");
    std::ofstream(dirs_.DataHome() + "/Stilbrook/config.ini") << "[DBRead]\nReadBuffer=500\n";
    SetArguments({"stilbrook", "x"});
    TStilbrook::Instance();
    EXPECT_EQ(TConfigSettings::Current().ReadBuffer, 500);
    TConfigSettings::SetCurrent(TConfigSettings());
}

TEST_F(AppTest, TheSourceConnectionTakesItsDriverSettingsFromConfigIni) {
    std::filesystem::create_directories(dirs_.DataHome() + "/Stilbrook");
    std::ofstream(dirs_.DataHome() + "/Stilbrook/config.ini")
        << "[MsSql]\nOdbcDriver=FreeTDS\nOdbcAttributes=TDS_Version=7.3\nLoginTimeout=7\n";
    SetArguments({"stilbrook", "x"});
    TStilbrook::Instance();
    // Made while the application is built, before any logon.
    TUniConnection& connection = TPellucor::Pellucor().SourceFactory().Logon().Connection();
    EXPECT_EQ(connection.Driver, "FreeTDS");
    EXPECT_EQ(connection.DriverAttributes, "TDS_Version=7.3");
    EXPECT_EQ(connection.LoginTimeout, 7);
    TConfigSettings::SetCurrent(TConfigSettings());
}

TEST_F(AppTest, ConfigValuesThatCannotBeTakenAreNamedWithTheValueUsed) {
    struct Case {
        const char* text;
        std::vector<std::string> warnings;
    };
    const std::string file = dirs_.File("config.ini") + ": ";
    const Case cases[] = {
        {"[Convert]\nMongoBatchSize=500   ; documents per insert\nDecimalAs=Double ; or Auto\n"
         "[DBImport]\nDefaultFieldType=                  ; none\n[MsSql]\nOdbcAttributes=A=1;B=2\n",
         {}},
        {"[Convert]\nMongoBatchSize=0\nWriteRetries=-5\nWriteRetryPauseMs=9999999\n",
         {file + "[Convert] WriteRetries=-5 is out of range (0 to 100); 0 is used",
          file + "[Convert] WriteRetryPauseMs=9999999 is out of range (0 to 60000); 60000 is used",
          file + "[Convert] MongoBatchSize=0 is out of range (1 to 100000); 1 is used"}},
        {"[Convert]\nMongoBatchSize=abc\nDecimalAs=foo\nBinaryAs=Base64\nTypeBySource=yes\n",
         {file + "[Convert] MongoBatchSize=abc is not a whole number; 1000 is used",
          file + "[Convert] TypeBySource=yes is not 0 or 1; 1 is used",
          file + "[Convert] DecimalAs=foo is not Auto, Double or Decimal128; Auto is used",
          file + "[Convert] BinaryAs=Base64 is not HexText or BinData; HexText is used"}},
        {"[DBRead]\nReadBuffer=0\n[MsSql]\nLoginTimeout=99999\n",
         {file + "[DBRead] ReadBuffer=0 is out of range (1 to 65535); 1 is used",
          file + "[MsSql] LoginTimeout=99999 is out of range (1 to 3600); 3600 is used"}},
    };
    for (const auto& c : cases) {
        std::ofstream(dirs_.File("config.ini"), std::ios::trunc) << c.text;
        EXPECT_EQ(TConfigSettings::ReadFrom(dirs_.File("config.ini")).Warnings, c.warnings) << c.text;
    }
    TConfigSettings read = TConfigSettings::ReadFrom(dirs_.File("config.ini"));
    EXPECT_EQ(read.ReadBuffer, 1);
    EXPECT_EQ(read.LoginTimeout, 3600);
    // A comment after a blank is no part of the value.
    std::ofstream(dirs_.File("config.ini"), std::ios::trunc) << cases[0].text;
    read = TConfigSettings::ReadFrom(dirs_.File("config.ini"));
    EXPECT_EQ(read.MongoBatchSize, 500);
    EXPECT_EQ(read.DecimalAs, TConfigSettings::TDecimalAs::Double);
    EXPECT_EQ(read.DefaultFieldType, "");
    EXPECT_EQ(read.OdbcAttributes, "A=1;B=2");
}

TEST(UsageTest, OnlyALoneHelpOrVersionIsAnInformationRequest) {
    EXPECT_TRUE(TUsage::IsInformationRequest({"--help"}));
    EXPECT_TRUE(TUsage::IsInformationRequest({"--version"}));
    EXPECT_FALSE(TUsage::IsInformationRequest({}));
    EXPECT_FALSE(TUsage::IsInformationRequest({"session=a.uld"}));
    EXPECT_FALSE(TUsage::IsInformationRequest({"--help", "session=a.uld"}));
    EXPECT_EQ(TUsage::InformationText({"--version"}, "stilbrook").rfind("stilbrook ", 0), 0u);
    EXPECT_NE(TUsage::InformationText({"--help"}, "stilbrook").find("session=FILE"),
              std::string::npos);
}

}  // namespace
}  // namespace stilbrook
