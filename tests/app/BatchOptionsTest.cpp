#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/BatchOptions.h"
#include "app/Crontab.h"
#include "app/LogonBatchOptions.h"
#include "app/TaskScheduler.h"
#include "mongo/MongoLogonOption.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "sqlserver/MsSqlDBLogonOption.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "support/ScopedEnv.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

unsigned ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TMsSqlDBLogonOption SqlServerLogon() {
    TMsSqlDBLogonOption option;
    option.Server = "db.example.test";
    option.Port = "1444";
    option.Database = "Sales";
    option.Authentication = TMsSqlDBLogonOption::kServerAuthentication;
    option.Username = "loader";
    option.Password = "s3cr'et \"$pw; x";
    return option;
}

TMongoLogonOption MongoLogon() {
    TMongoLogonOption option;
    option.Host = "mongo.example.test";
    option.Port = 27018;
    option.Database = "shop";
    option.Username = "writer";
    option.Password = "m0ngo;`pw`";
    return option;
}

struct ValidateCase {
    const char* Label;
    bool SourceServer;
    bool TargetHost;
    const char* Session;
    const char* Log;
    const char* Batch;
    const char* Message;
};

void PrintTo(const ValidateCase& c, std::ostream* out) { *out << c.Label; }

class BatchOptionsValidateTest : public ::testing::TestWithParam<ValidateCase> {};

TEST_P(BatchOptionsValidateTest, ChecksLogonsFirstThenTheThreeNames) {
    const ValidateCase& c = GetParam();
    TMsSqlDBLogonOption source = SqlServerLogon();
    TMongoLogonOption target = MongoLogon();
    if (!c.SourceServer) source.Server.clear();
    if (!c.TargetHost) target.Host.clear();
    TLogonBatchOptions options;
    options.SourceLogonOption = &source;
    options.TargetLogonOption = &target;
    options.SessionFile = c.Session;
    options.LogFile = c.Log;
    options.BatchFile = c.Batch;
    EXPECT_EQ(options.Validate(), std::string(c.Message).empty());
    EXPECT_EQ(options.ErrorMessage, c.Message);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, BatchOptionsValidateTest,
    ::testing::Values(
        ValidateCase{"AllGiven", true, true, "/j/d.uld", "/j/d.log", "/j/d.sh", ""},
        ValidateCase{"SourceFirst", false, false, "", "", "", "Please choose Server."},
        ValidateCase{"ThenTarget", true, false, "", "", "", "Please enter Host (hostname or ip)."},
        ValidateCase{"Session", true, true, "", "/j/d.log", "/j/d.sh", "Please enter session file name."},
        ValidateCase{"Log", true, true, "/j/d.uld", "", "/j/d.sh", "Please enter log file name."},
        ValidateCase{"Batch", true, true, "/j/d.uld", "/j/d.log", "", "Please enter batch file name."},
        ValidateCase{"BatchOverSession", true, true, "/j/d.uld", "/j/d.log", "/j/./d.uld",
                     "The batch file must differ from the session and log files."},
        ValidateCase{"BatchOverLog", true, true, "/j/d.uld", "/j/d.log", "/j/d.log",
                     "The batch file must differ from the session and log files."}),
    [](const auto& info) { return std::string(info.param.Label); });

TEST(BatchOptionsTest, WithoutLogonsOnlyTheNamesAreChecked) {
    TLogonBatchOptions options;
    options.SessionFile = "/j/d.uld";
    options.LogFile = "/j/d.log";
    EXPECT_FALSE(options.Validate());
    EXPECT_EQ(options.ErrorMessage, "Please enter batch file name.");
    options.BatchFile = "/j/d.sh";
    EXPECT_TRUE(options.Validate());
    EXPECT_EQ(options.ErrorMessage, "");
}

struct PresetCase {
    const char* Session;
    const char* Log;
    const char* Batch;
};

void PrintTo(const PresetCase& c, std::ostream* out) { *out << c.Session; }

class BatchOptionsPresetTest : public ::testing::TestWithParam<PresetCase> {};

TEST_P(BatchOptionsPresetTest, NamesTheLogAndScriptAfterTheSession) {
    TBatchOptions options;
    options.LogFile = "old.log";
    options.PresetSessionFile(GetParam().Session);
    EXPECT_EQ(options.SessionFile, GetParam().Session);
    EXPECT_EQ(options.LogFile, GetParam().Log);
    EXPECT_EQ(options.BatchFile, GetParam().Batch);
}

INSTANTIATE_TEST_SUITE_P(
    Names, BatchOptionsPresetTest,
    ::testing::Values(PresetCase{"/jobs/daily.uld", "/jobs/daily.log", "/jobs/daily.sh"},
                      PresetCase{"/jobs/Daily.ULQ", "/jobs/Daily.log", "/jobs/Daily.sh"},
                      PresetCase{"/jobs/a b/it's.ula", "/jobs/a b/it's.log", "/jobs/a b/it's.sh"},
                      PresetCase{"/jobs/x.uls.uls", "/jobs/x.log.uls", "/jobs/x.sh.uls"},
                      PresetCase{"/jobs.uld/daily.uld", "/jobs.log/daily.uld", "/jobs.sh/daily.uld"},
                      PresetCase{"/jobs/daily", "/jobs/daily.log", "/jobs/daily.sh"}));

TEST(BatchOptionsTest, ScriptIsOneQuotedCommandLine) {
    TBatchOptions options;
    options.ProgramPath = "/opt/stilbrook/bin/stilbrook";
    options.PresetSessionFile("/jobs/daily.uld");
    EXPECT_EQ(options.ScriptText(),
              "#!/bin/sh\n"
              "'/opt/stilbrook/bin/stilbrook'  session='/jobs/daily.uld' logfile='/jobs/daily.log'\n");
    options.KeyName = "task";
    options.SessionFile = "/jobs/it's $HOME.uld";
    EXPECT_EQ(options.CommandLine(),
              "'/opt/stilbrook/bin/stilbrook'  task='/jobs/it'\\''s $HOME.uld' logfile='/jobs/daily.log'");
}

TEST(BatchOptionsTest, RelativeNamesBecomeFullPaths) {
    TBatchOptions options;
    options.ProgramPath = "/usr/bin/stilbrook";
    options.SessionFile = "jobs/../daily.uld";
    options.LogFile = "daily.log";
    std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(options.CommandLine(), "'/usr/bin/stilbrook'  session='" + cwd + "/daily.uld' logfile='" +
                                         cwd + "/daily.log'");
}

TEST(BatchOptionsTest, DefaultProgramIsTheRunningExecutable) {
    TBatchOptions options;
    std::string program = TBatchOptions::RunningProgramPath();
    EXPECT_EQ(std::filesystem::path(program).filename(), "test_app");
    EXPECT_TRUE(options.CommandLine().starts_with("'" + program + "'  session="));
}

/// A stand-in for the program: records its arguments (NUL-separated) and
/// writes a line to the file named by its logfile= argument, as a run would.
class BatchScriptRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = dirs_.File("it's a \"job\" $HOME; `x` folder");
        std::filesystem::create_directories(folder_);
        program_ = folder_ + "/stand in $PATH.sh";
        std::ofstream(program_) << "#!/bin/sh\n"
                                   "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$ARGS_OUT\"\n"
                                   "for a in \"$@\"; do case \"$a\" in\n"
                                   "  logfile=*) printf 'converted\\n' > \"${a#logfile=}\";;\n"
                                   "esac; done\n";
        std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
    }

    test::ProcessResult RunScript(const std::string& script) {
        return test::RunProcess("/bin/sh", {script}, {{"ARGS_OUT", argsFile()}});
    }
    std::string argsFile() const { return dirs_.File("args"); }

    test::IsolatedUserDirs dirs_;
    std::string folder_;
    std::string program_;
};

TEST_F(BatchScriptRunTest, SavedScriptRunsUnderShWithAwkwardPaths) {
    const std::vector<std::string> names = {
        "plain.uld",          "with blank.uld",        "it's.uld",         "$HOME.uld",
        "x; touch pwned;.uld", "`touch pwned`.uld",     "$(touch pwned).uld", "back\\slash.uld",
        "quote\".uld",        "new\nline.uld",          "glob*?.uld",       "amp & touch pwned |.uld",
        "-dash.uld",          "percent%.uld"};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        TBatchOptions options;
        options.ProgramPath = program_;
        options.PresetSessionFile(folder_ + "/" + name);
        ASSERT_TRUE(options.Validate()) << options.ErrorMessage;
        options.Save();
        EXPECT_EQ(ModeOf(options.BatchFile), 0700u);

        test::ProcessResult result = RunScript(options.BatchFile);
        EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
        EXPECT_EQ(test::SplitAtNul(ReadText(argsFile())),
                  (std::vector<std::string>{"session=" + options.SessionFile, "logfile=" + options.LogFile}));
        EXPECT_EQ(ReadText(options.LogFile), "converted\n");
    }
    EXPECT_FALSE(std::filesystem::exists("pwned")) << "nothing in a name ran as a command";
}

TEST_F(BatchScriptRunTest, SaveReplacesAnExistingScriptAndMakesItPrivate) {
    std::string script = folder_ + "/daily.sh";
    std::ofstream(script) << "echo old\n";
    std::filesystem::permissions(script, std::filesystem::perms::all);
    TBatchOptions options;
    options.ProgramPath = program_;
    options.PresetSessionFile(folder_ + "/daily.uld");
    options.Save();
    EXPECT_EQ(ReadText(script), options.ScriptText());
    EXPECT_EQ(ModeOf(script), 0700u);
}

TEST_F(BatchScriptRunTest, LogonSaveWritesBothSectionsKeepsTheSessionAndLeavesSecretsOutOfTheScript) {
    std::string session = folder_ + "/daily.uld";
    std::ofstream(session) << "[Convert]\nType=TableToCollection\nSourceTable=dbo.Orders\n";
    TMsSqlDBLogonOption source = SqlServerLogon();
    TMongoLogonOption target = MongoLogon();
    TLogonBatchOptions options;
    options.ProgramPath = program_;
    options.SourceLogonOption = &source;
    options.TargetLogonOption = &target;
    options.PresetSessionFile(session);
    ASSERT_TRUE(options.Validate()) << options.ErrorMessage;
    options.Save();

    TIniFile ini(session);
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Convert", "SourceDB", "TargetDB"}));
    EXPECT_EQ(ini.ReadString("Convert", "Type", ""), "TableToCollection");
    EXPECT_EQ(ini.ReadString("Convert", "SourceTable", ""), "dbo.Orders");
    EXPECT_EQ(ModeOf(session), 0600u);

    TMsSqlDBLogonOption sourceBack;
    sourceBack.LoadFromIni(session, "SourceDB");
    EXPECT_EQ(sourceBack.Server, source.Server);
    EXPECT_EQ(sourceBack.Database, source.Database);
    EXPECT_EQ(sourceBack.Password, source.Password);
    TMongoLogonOption targetBack;
    targetBack.LoadFromIni(session, "TargetDB");
    EXPECT_EQ(targetBack.Host, target.Host);
    EXPECT_EQ(targetBack.Port, target.Port);
    EXPECT_EQ(targetBack.Password, target.Password);

    std::string sessionText = ReadText(session);
    std::string scriptText = ReadText(options.BatchFile);
    for (const std::string& secret : {source.Password, target.Password}) {
        EXPECT_EQ(sessionText.find(secret), std::string::npos) << "passwords are stored enciphered";
        EXPECT_EQ(scriptText.find(secret), std::string::npos);
    }
    for (const std::string& logon : {source.Server, source.Username, target.Host, target.Username}) {
        EXPECT_EQ(scriptText.find(logon), std::string::npos) << "the run logs on from the session file";
    }

    test::ProcessResult result = RunScript(options.BatchFile);
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    EXPECT_EQ(test::SplitAtNul(ReadText(argsFile())),
              (std::vector<std::string>{"session=" + session, "logfile=" + folder_ + "/daily.log"}));
    EXPECT_EQ(ReadText(folder_ + "/daily.log"), "converted\n");
}

TEST_F(BatchScriptRunTest, LogonSaveWithoutLogonsWritesOnlyTheScript) {
    std::string session = folder_ + "/q.ulq";
    std::ofstream(session) << "[Convert]\nType=QueryToCollection\n";
    TLogonBatchOptions options;
    options.ProgramPath = program_;
    options.PresetSessionFile(session);
    options.Save();
    EXPECT_EQ(TIniFile(session).ReadSections(), (std::vector<std::string>{"Convert"}));
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/q.sh"));
}

TEST_F(BatchScriptRunTest, ScheduledScriptRunsNowWithItsParameters) {
    test::ScopedEnv crontab(TCrontab::kFileVariable, dirs_.File("crontab"));
    test::ScopedEnv args("ARGS_OUT", argsFile());
    TBatchOptions options;
    options.ProgramPath = program_;
    options.PresetSessionFile(folder_ + "/nightly.uld");
    options.Save();

    TTaskScheduler scheduler;
    scheduler.Create(TScheduledTask::ForScript(options.BatchFile));
    ASSERT_EQ(scheduler.List().size(), 1u);
    pid_t pid = scheduler.RunNow("nightly");
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(test::SplitAtNul(ReadText(argsFile())),
              (std::vector<std::string>{"session=" + options.SessionFile, "logfile=" + options.LogFile}));
    EXPECT_EQ(ReadText(options.LogFile), "converted\n");
}

TEST_F(BatchScriptRunTest, ScriptInAMissingFolderRaisesAFileError) {
    TBatchOptions options;
    options.ProgramPath = program_;
    options.SessionFile = folder_ + "/d.uld";
    options.LogFile = folder_ + "/d.log";
    options.BatchFile = folder_ + "/missing/d.sh";
    EXPECT_THROW(options.Save(), EInOutError);
}

}  // namespace
}  // namespace stilbrook
