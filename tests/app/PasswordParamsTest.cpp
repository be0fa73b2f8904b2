/*
 * Checks how passwords reach a command-line run and how they are kept out of sight. Resolve
 * settles the password of each server in a parameter list, taking its own parameter first, then
 * its password file, then the shared "password" parameter, then its environment variable. Separate
 * suites check masking of the process arguments, the reading of a password file, and the files
 * refused for their kind or mode. The last tests run the whole processor with recording logons, to
 * show that resolved passwords arrive and that a refused file stops the run before any logon.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/PasswordParams.h"
#include "app/PellucorCmdLineProcessor.h"
#include "app/Usage.h"
#include "base/ParamList.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

/// Writable copies of the arguments, as the process gets them.
std::vector<std::string> MaskedArguments(const std::vector<std::string>& arguments) {
    // Owns the bytes that argv points into, so it has to live until the masked strings are copied
    // out in the return statement.
    std::vector<std::vector<char>> storage;
    std::vector<char*> argv;
    // The extra one copies the terminating zero, which the masking needs to find the end of each
    // argument.
    for (const auto& argument : arguments) storage.emplace_back(argument.c_str(), argument.c_str() + argument.size() + 1);
    for (auto& argument : storage) argv.push_back(argument.data());
    // The argument array of main ends in a null pointer too. It is left out of the result, because
    // a std::string cannot be made from null.
    argv.push_back(nullptr);
    TPasswordParams::MaskArguments(static_cast<int>(arguments.size()), argv.data());
    return {argv.begin(), argv.end() - 1};
}

TEST(PasswordParamsTest, MaskArgumentsOverwritesOnlyPasswordValues) {
    // The first argument is the program's path and stays, although it looks like a password
    // parameter. A value starts after the first equals sign, so all six characters of s3cr=t are
    // covered. The masking works in place and keeps the length in these rows: " a b " counts five
    // characters with its blanks and gives five asterisks, "pw" gives two.
    std::vector<std::string> masked = MaskedArguments(
        {"/opt/x_password=keep", "session=/j/a.uld", "mssql_password=s3cr=t", " Mongo_Password = a b ",
         "password=pw", "ssh_password=x", "mssql_password_file=/run/pw", "password", "mongo_password=",
         "mssql_username=password"});
    EXPECT_EQ(masked, (std::vector<std::string>{
                          "/opt/x_password=keep", "session=/j/a.uld", "mssql_password=******",
                          " Mongo_Password =*****", "password=**", "ssh_password=*", "mssql_password_file=/run/pw",
                          "password", "mongo_password=", "mssql_username=password"}));
}

TEST(PasswordParamsTest, PasswordNamesEndInPasswordIgnoringCaseAndBlanks) {
    for (const char* name : {"password", "mssql_password", "MONGO_PASSWORD", " password "}) {
        EXPECT_TRUE(TPasswordParams::IsPasswordName(name)) << name;
    }
    // The name must end in "password", so mssql_password_file, whose value is a path, is not
    // treated as one.
    for (const char* name : {"mssql_password_file", "passwords", "username", "", "passw"}) {
        EXPECT_FALSE(TPasswordParams::IsPasswordName(name)) << name;
    }
}

// Every call uses the same name inside dir, so a test has one password file at a time. chmod sets
// the exact mode, which the process umask would otherwise restrict.
std::string PrivateFile(const test::TempDir& dir, const std::string& content, mode_t mode = 0600) {
    std::string path = dir.File("pw");
    // The temporary stream closes at the end of this statement, so the content is written out
    // before the mode changes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    ::chmod(path.c_str(), mode);
    return path;
}

struct ContentCase {
    // Becomes part of the test's name through the generator at the end of the suite, so it must be
    // unique and made of letters, digits or underscores.
    const char* Label;
    // A std::string and not a plain pointer, because one row holds a zero byte and needs its
    // length.
    std::string Content;
    std::string Password;
};

void PrintTo(const ContentCase& c, std::ostream* out) { *out << c.Label; }

class PasswordFileContentTest : public ::testing::TestWithParam<ContentCase> {};

TEST_P(PasswordFileContentTest, IsTheWholeFileLessOneLineEnd) {
    test::TempDir dir;
    EXPECT_EQ(TPasswordParams::ReadPasswordFile(PrivateFile(dir, GetParam().Content)), GetParam().Password);
}

// Exactly one LF or CRLF is taken off the end: "s3cret\n\n" keeps its first line feed, and a CR
// with no LF after it belongs to the password. Blanks are kept, unlike in parameter values, which
// are trimmed.
INSTANTIATE_TEST_SUITE_P(
    Contents, PasswordFileContentTest,
    ::testing::Values(ContentCase{"Plain", "s3cret", "s3cret"}, ContentCase{"Lf", "s3cret\n", "s3cret"},
                      ContentCase{"CrLf", "s3cret\r\n", "s3cret"}, ContentCase{"OnlyOneLineEnd", "s3cret\n\n", "s3cret\n"},
                      ContentCase{"LoneCrKept", "s3cret\r", "s3cret\r"},
                      ContentCase{"BlanksKept", " s3 cret \n", " s3 cret "},
                      ContentCase{"Quotes", "a'b\"c$d=e\n", "a'b\"c$d=e"}, ContentCase{"Empty", "", ""},
                      ContentCase{"NulInside", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.Label); });

struct RefusedCase {
    const char* Label;
    /// 0: a directory; -1: missing; -2: a FIFO; else the mode of a file.
    int Mode;
    // Follows the quoted path and one blank in the expected message.
    const char* Reason;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.Label; }

/// The path of what the case names, made in `dir`.
std::string RefusedPath(const test::TempDir& dir, const RefusedCase& c) {
    // For Mode -1 none of the conditions below holds, so nothing is created and the path stays
    // missing.
    std::string path = dir.File("pw");
    if (c.Mode == 0) std::filesystem::create_directory(path);
    // An ordinary open of a FIFO for reading waits for a writer, and there is none here, so a
    // reader that did not guard against this would hang the test.
    if (c.Mode == -2) ::mkfifo(path.c_str(), 0600);
    if (c.Mode > 0) PrivateFile(dir, "s3cret\n", static_cast<mode_t>(c.Mode));
    return path;
}

class PasswordFileRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(PasswordFileRefusedTest, NamesTheFileAndTheReason) {
    test::TempDir dir;
    std::string path = RefusedPath(dir, GetParam());
    EXPECT_EQ(test::MessageOf([&] { TPasswordParams::ReadPasswordFile(path); }),
              "The password file \"" + path + "\" " + GetParam().Reason);
}

// Used by the tests further down, which append it to a std::string. The rows below carry the same
// words in full, so both must change together.
constexpr const char* kChmod = "; make it readable by its owner only (chmod 600)";

// Mode 0644 is readable by group and others alike and is reported for the others, so the wider
// access wins; the group is named only for 0640, where others have no access.
INSTANTIATE_TEST_SUITE_P(
    Files, PasswordFileRefusedTest,
    ::testing::Values(RefusedCase{"ReadableByAll", 0644, "can be read by others; make it readable by its owner only (chmod 600)"},
                      RefusedCase{"ReadableByOthersOnly", 0604, "can be read by others; make it readable by its owner only (chmod 600)"},
                      RefusedCase{"ReadableByGroup", 0640, "can be read by its group; make it readable by its owner only (chmod 600)"},
                      RefusedCase{"Directory", 0, "is not a regular file"},
                      RefusedCase{"Fifo", -2, "is not a regular file"},
                      RefusedCase{"Missing", -1, "cannot be read: No such file or directory"}),
    [](const auto& info) { return std::string(info.param.Label); });

TEST(PasswordParamsTest, OwnerOnlyModesAreAccepted) {
    test::TempDir dir;
    // Only access for group and others matters: the owner may lack the write bit, as in 0400, or
    // have the execute bit, as in 0700.
    for (mode_t mode : {0600, 0400, 0700}) {
        EXPECT_EQ(TPasswordParams::ReadPasswordFile(PrivateFile(dir, "pw\n", mode)), "pw") << std::oct << mode;
    }
}

struct SourceCase {
    const char* Label;
    std::vector<std::string> Params;
    // std::nullopt leaves the variable unset, while an empty string sets it to nothing; the rows
    // expect no password from either.
    std::optional<std::string> SqlVariable;
    std::optional<std::string> MongoVariable;
    std::string SqlPassword;
    std::string MongoPassword;
};

void PrintTo(const SourceCase& c, std::ostream* out) { *out << c.Label; }

class PasswordSourceTest : public ::testing::TestWithParam<SourceCase> {};

/// "FILE" in a parameter stands for a private file holding "from file".
TEST_P(PasswordSourceTest, ParameterThenFileThenSharedParameterThenEnvironment) {
    const SourceCase& c = GetParam();
    test::TempDir dir;
    std::string file = PrivateFile(dir, "from file\n");
    test::ScopedEnv sql("STILBROOK_MSSQL_PASSWORD", c.SqlVariable);
    test::ScopedEnv mongo("STILBROOK_MONGO_PASSWORD", c.MongoVariable);
    std::vector<std::string> given;
    // Takes a copy, because the replacement below must not change the parameters of the shared
    // case.
    for (std::string param : c.Params) {
        // The search heeds case, so it finds the capital placeholder after the equals sign and not
        // the "file" in the parameter's name.
        if (auto at = param.find("FILE"); at != std::string::npos) param.replace(at, 4, file);
        given.push_back(param);
    }
    TParamList params(given);
    // Works on the list in place, so the lookups below see a password from a file or variable as
    // if it had been given as a parameter.
    TPasswordParams::Resolve(params);
    EXPECT_EQ(params.Value("mssql_password", "password"), c.SqlPassword);
    EXPECT_EQ(params.Value("mongo_password", "password"), c.MongoPassword);
}

// In "FileBeforeShared" the file sets only the Mongo password, so SQL Server falls back to
// "shared" and neither env1 nor env2 is used. In "OneEach" the two servers are settled apart: p1
// comes from a parameter, env2 from the environment.
INSTANTIATE_TEST_SUITE_P(
    Sources, PasswordSourceTest,
    ::testing::Values(
        SourceCase{"None", {"mssql_server=h"}, std::nullopt, std::nullopt, "", ""},
        SourceCase{"Parameters", {"mssql_password=p1", "mongo_password=p2"}, "env1", "env2", "p1", "p2"},
        SourceCase{"Environment", {"mssql_server=h"}, "env1", "env2", "env1", "env2"},
        SourceCase{"EmptyVariableIsNone", {}, "", std::nullopt, "", ""},
        SourceCase{"Files", {"mssql_password_file=FILE", "mongo_password_file=FILE"}, "env1", "env2", "from file",
                   "from file"},
        SourceCase{"ParameterBeforeFile", {"mssql_password=p1", "mssql_password_file=FILE"}, std::nullopt,
                   std::nullopt, "p1", ""},
        SourceCase{"FileBeforeShared", {"password=shared", "mongo_password_file=FILE"}, "env1", "env2", "shared",
                   "from file"},
        SourceCase{"SharedBeforeEnvironment", {"password=shared"}, "env1", "env2", "shared", "shared"},
        SourceCase{"OneEach", {"mssql_password=p1"}, std::nullopt, "env2", "p1", "env2"}),
    [](const auto& info) { return std::string(info.param.Label); });

TEST(PasswordParamsTest, AnEmptyFileGivesAnEmptyPasswordNotTheSharedOne) {
    test::TempDir dir;
    // The file holds a single line end, and taking it off leaves an empty password.
    TParamList params({"password=shared", "mssql_password_file=" + PrivateFile(dir, "\n")});
    TPasswordParams::Resolve(params);
    // An empty value normally makes the lookup go on to the second name, as the parameter list
    // test shows, so Resolve has to keep "shared" from being taken here.
    EXPECT_EQ(params.Value("mssql_password", "password"), "");
}

TEST(PasswordParamsTest, AFileAParameterOverridesIsStillChecked) {
    test::TempDir dir;
    // Mode 0644 lets others read the file, so it is refused even though p2 would be used in its
    // place.
    std::string file = PrivateFile(dir, "pw", 0644);
    TParamList params({"mongo_password=p2", "mongo_password_file=" + file});
    EXPECT_EQ(test::MessageOf([&] { TPasswordParams::Resolve(params); }),
              "The password file \"" + file + "\" can be read by others" + kChmod);
}

/// What the command-line run hands each logon.
struct LogonRecord {
    // Counts both ways of logging on, from a session file and from parameters, so zero means
    // neither was tried.
    int calls = 0;
    std::string password;
};

// The functions keep a reference to the record, so it must outlive the processor they are handed
// to. Raising the counter before comparing makes each call answer true, which lets the run carry
// on as if logged on.
TServerLogon RecordingLogon(LogonRecord& record, const char* parameter) {
    TServerLogon logon;
    logon.FromIni = [&record](const std::string&, const std::string&) { return ++record.calls > 0; };
    logon.FromParams = [&record, parameter](const TParamList& params) {
        record.password = params.Value(parameter, "password");
        return ++record.calls > 0;
    };
    return logon;
}

TEST(PasswordParamsTest, TheRunLogsOnWithTheFileAndEnvironmentPasswords) {
    test::TempDir dir;
    // Clears a value that the surrounding environment might hold, so the SQL Server password can
    // only come from the file.
    test::ScopedEnv sql("STILBROOK_MSSQL_PASSWORD", std::nullopt);
    test::ScopedEnv mongo("STILBROOK_MONGO_PASSWORD", " from env ");
    LogonRecord source;
    LogonRecord target;
    TPellucorCmdLineProcessor processor(nullptr, RecordingLogon(source, "mssql_password"),
                                        RecordingLogon(target, "mongo_password"));
    // The CRLF is dropped from the file's content but the blanks stay. The password from the
    // environment keeps its blanks as well.
    TRunStatus status = processor.Execute({"logfile=" + dir.File("run.log"), "mssql_server=h",
                                           "mssql_password_file=" + PrivateFile(dir, " from file \r\n")});
    EXPECT_EQ(status, TRunStatus::Success) << test::FileText(dir.File("run.log"));
    EXPECT_EQ(source.password, " from file ");
    EXPECT_EQ(target.password, " from env ");
}

TEST(PasswordParamsTest, ARefusedFileStopsTheRunBeforeEitherLogon) {
    test::TempDir dir;
    std::string file = PrivateFile(dir, "pw", 0640);
    // One round names a server and the other a session file that is never created. Both must fail
    // on the password file first, before either way of logging on is tried.
    for (const char* server : {"mssql_server=h", "session=none.uld"}) {
        LogonRecord source;
        LogonRecord target;
        TPellucorCmdLineProcessor processor(nullptr, RecordingLogon(source, "mssql_password"),
                                            RecordingLogon(target, "mongo_password"));
        std::string log = dir.File("refused.log");
        // Both rounds share one log name, so the old log is removed to make sure the message found
        // below comes from this run. Removing a file that does not exist is no error.
        std::filesystem::remove(log);
        EXPECT_EQ(processor.Execute({"logfile=" + log, server, "mongo_password_file=" + file}), TRunStatus::Failed);
        EXPECT_EQ(source.calls + target.calls, 0) << server;
        EXPECT_NE(test::FileText(log).find("[error]\tThe password file \"" + file + "\" can be read by its group" +
                                           kChmod + "\r\n"),
                  std::string::npos)
            << test::FileText(log);
    }
}

TEST(PasswordParamsTest, TheHelpNamesThePasswordFilesAndVariables) {
    std::string help = TUsage::HelpText("stilbrook");
    for (const char* name : {"mssql_password_file=FILE", "mongo_password_file=FILE", "STILBROOK_MSSQL_PASSWORD",
                             "STILBROOK_MONGO_PASSWORD", "chmod 600"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace stilbrook
