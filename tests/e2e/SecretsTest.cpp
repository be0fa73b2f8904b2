/*
 * Runs the real executable against a SQL Server and a MongoDB test server that both ask for a
 * logon, and checks how it treats the two passwords. A shared fixture copies a session file into a
 * private home and builds the arguments without passwords; a test then adds the passwords, starts
 * the run and reads its log, its rejected rows and the documents that reached MongoDB. Three
 * parameterised suites build on it: passwords given in three forms, password files that must be
 * refused, and wrong passwords. The first also freezes MongoDB to hold the run open while its
 * command line is read from /proc.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "E2eServers.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

constexpr const char* kSqlPassword = "Sql-Secret-3e7d1a9c";
constexpr const char* kMongoUser = "writer";
constexpr const char* kMongoPassword = "Mongo-Secret-b52f08e4";
constexpr const char* kChmod = "; make it readable by its owner only (chmod 600)";

using Environment = std::vector<std::pair<std::string, std::string>>;

// Tells from /proc whether the process is gone or a zombie, that is, ended but not yet reaped by
// its parent, when the stat entry still exists. The program name stands in parentheses and may
// itself hold a ')', so the search runs from the end: in "42 (a) b) Z 1" the last ')' is followed
// by a space and then the state letter, at name + 2. Text too short to hold that letter counts as
// ended.
bool HasEnded(pid_t pid) {
    std::string stat = test::FileText("/proc/" + std::to_string(pid) + "/stat");
    auto name = stat.rfind(')');
    return name == std::string::npos || stat.size() < name + 3 || stat[name + 2] == 'Z';
}

/// The child's /proc command line once its log file exists: the run opens
/// the log after it has masked its arguments. Empty when it ended before.
std::string CommandLineOnceLogIsOpen(pid_t child, const std::string& log) {
    // The loop has no time limit of its own: it ends when the log appears or the child ends, so a
    // run that fails before opening its log cannot hang the test.
    while (!std::filesystem::exists(log)) {
        if (HasEnded(child)) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The kernel separates the arguments here with NUL characters, which is why the test splits
    // the text with SplitAtNul before comparing.
    return test::FileText("/proc/" + std::to_string(child) + "/cmdline");
}

/// Both test servers with a login each, and the demo shop database; each
/// test runs the real executable in a private home.
class SecretsTest : public ::testing::Test {
protected:
    // GoogleTest calls this once for each suite derived from the fixture, so the tests of one
    // suite share the servers and the next suite starts its own pair.
    static void SetUpTestSuite() {
        servers_ = test::E2eServers::WithDemoShop(
            kSqlPassword, std::vector<std::string>{"--auth", std::string(kMongoUser) + ":" + kMongoPassword});
    }
    static void TearDownTestSuite() { servers_.reset(); }

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info->name();
        // A parameterised test's name contains a slash, as in "Name/Parameter", which would be
        // taken for a directory in the session path; it becomes '_'. The cast is needed because
        // isalnum is undefined for negative char values.
        for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        // The servers outlive the single test, so the exact counts expected from Customers() hold
        // only if no other test has loaded into this database.
        database_ = test::TestDatabaseName("secrets_");
        session_ = dirs_.File("customers-" + name + ".uld");
        std::filesystem::copy_file(std::string(STILBROOK_SOURCE_DIR) + "/examples/sessions/customers.uld", session_);
        log_ = dirs_.File("run.log");
    }

    /// Every logon value but the passwords.
    std::vector<std::string> Arguments() const {
        return {"session=" + session_,
                "logfile=" + log_,
                "mssql_server=127.0.0.1",
                "mssql_port=" + std::to_string(servers_->Sql().Port()),
                "mssql_database=DemoShop",
                "mssql_username=sa",
                "mssql_auth=server",
                "mongo_host=127.0.0.1",
                "mongo_port=" + std::to_string(servers_->Mongo().Port()),
                "mongo_database=" + database_,
                std::string("mongo_username=") + kMongoUser};
    }

    Environment Home() const { return dirs_.Environment(); }

    test::ProcessResult Run(const std::vector<std::string>& arguments, Environment environment = {},
                            const std::function<void(pid_t)>& whileRunning = {}) {
        // The home variables are added to a copy of the test's own, so the caller's list stays as
        // it was and even a run without extra variables gets the private directories.
        for (auto& home : Home()) environment.push_back(home);
        return test::RunProcessWatching(STILBROOK_BINARY, arguments, environment, whileRunning);
    }

    std::string PrivateFile(const std::string& name, const std::string& content, mode_t mode = 0600) const {
        std::string path = dirs_.File(name);
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before the mode is set. The mode is set explicitly because the one a new file gets
        // depends on the umask.
        std::ofstream(path, std::ios::binary) << content;
        ::chmod(path.c_str(), mode);
        return path;
    }

    std::string RejectedRowsFile() const { return dirs_.Home() + "/Documents/Stilbrook/DemoShop.dbo.customers_bad.csv"; }

    // Logs on with the right password whatever the test gave the run, so it can count after a
    // failed logon too. MongoDB answers 0 for a collection that does not exist, which is what a
    // run stopped early should leave.
    std::int64_t Customers() const {
        TMongoClient client({"127.0.0.1", servers_->Mongo().Port(), database_, kMongoUser, kMongoPassword});
        TBsonDocument command;
        command.AppendUtf8("count", "customers");
        return client.RunCommand(command).GetInt64("n");
    }

    test::IsolatedUserDirs dirs_;
    std::string database_;
    std::string session_;
    std::string log_;
    static inline std::unique_ptr<test::E2eServers> servers_;
};

enum class Form { Parameter, Environment, File };

std::string FormName(Form form) {
    switch (form) {
    case Form::Parameter: return "Parameter";
    case Form::Environment: return "Environment";
    case Form::File: return "File";
    }
    // Reached only by a value outside the enumeration; the switch returns for the three named
    // ones.
    return {};
}

// GoogleTest finds this overload through the argument's namespace and prints the name in failure
// messages instead of the raw value.
void PrintTo(Form form, std::ostream* out) { *out << FormName(form); }

class SecretsFormTest : public SecretsTest, public ::testing::WithParamInterface<Form> {
protected:
    /// Adds both passwords in the form under test.
    void GivePasswords(std::vector<std::string>& arguments, Environment& environment) const {
        switch (GetParam()) {
        case Form::Parameter:
            arguments.push_back(std::string("mssql_password=") + kSqlPassword);
            arguments.push_back(std::string("mongo_password=") + kMongoPassword);
            break;
        case Form::Environment:
            // Replaces the list rather than adding to it, so the caller must pass it in empty; Run
            // appends the home variables later.
            environment = {{"STILBROOK_MSSQL_PASSWORD", kSqlPassword}, {"STILBROOK_MONGO_PASSWORD", kMongoPassword}};
            break;
        case Form::File:
            // One file ends in "\n" and the other in "\r\n": the logons succeed only if either
            // line ending is kept out of the password.
            arguments.push_back("mssql_password_file=" + PrivateFile("sql.pw", std::string(kSqlPassword) + "\n"));
            arguments.push_back("mongo_password_file=" + PrivateFile("mongo.pw", std::string(kMongoPassword) + "\r\n"));
            break;
        }
    }

    /// The command line the running child should show: its arguments with
    /// each password value turned into asterisks.
    static std::vector<std::string> Masked(std::vector<std::string> arguments) {
        for (auto& argument : arguments) {
            for (const char* name : {"mssql_password=", "mongo_password="}) {
                if (argument.starts_with(name)) {
                    // The mask keeps the length: "mssql_password=" is 15 characters, so a value of
                    // 19 becomes 19 asterisks after it. "mssql_password_file=" does not start with
                    // either name, so file paths are expected unmasked.
                    std::size_t kept = std::string(name).size();
                    argument = argument.substr(0, kept) + std::string(argument.size() - kept, '*');
                }
            }
        }
        // The command line begins with the program itself. It goes in after the masking loop,
        // which is meant for the arguments alone.
        arguments.insert(arguments.begin(), STILBROOK_BINARY);
        return arguments;
    }
};

TEST_P(SecretsFormTest, ThePasswordsLogOnButStayOutOfTheLogTheRejectedRowsAndTheCommandLine) {
    std::vector<std::string> arguments = Arguments();
    Environment environment;
    GivePasswords(arguments, environment);

    // Until MongoDB answers, the run cannot end: its command line is read
    // while it runs.
    std::optional<test::PausedProcess> mongo(std::in_place, servers_->Mongo().Pid());
    std::string commandLine;
    // The callback resumes MongoDB even when the command line came back empty, since otherwise the
    // run would go on waiting for a frozen server.
    auto result = Run(arguments, environment, [&](pid_t child) {
        commandLine = CommandLineOnceLogIsOpen(child, log_);
        mongo->Resume();
    });
    // Customers() below needs an answering MongoDB, so the pause is given up before the checks.
    mongo.reset();

    std::string log = test::FileText(log_);
    // Exit code 2 stands for a run that finished but rejected rows: 1196 written and 4 rejected
    // make up the 1200 read.
    EXPECT_EQ(result.ExitCode, 2) << "four customers carry a template that is not JSON\n" << log;
    EXPECT_NE(log.find("] Verified: 1200 rows read, 1196 written, 4 rejected"), std::string::npos) << log;
    EXPECT_EQ(Customers(), 1196);
    std::string rejected = test::FileText(RejectedRowsFile());
    EXPECT_NE(rejected.find("\"250\""), std::string::npos) << rejected;
    // Compares the whole list, so a missing, added or reordered argument fails as well as an
    // unmasked password.
    EXPECT_EQ(test::SplitAtNul(commandLine), Masked(arguments));
    for (const char* password : {kSqlPassword, kMongoPassword}) {
        EXPECT_EQ(log.find(password), std::string::npos) << log;
        EXPECT_EQ(rejected.find(password), std::string::npos);
        EXPECT_EQ(commandLine.find(password), std::string::npos);
        EXPECT_EQ(result.Stdout.find(password), std::string::npos);
        EXPECT_EQ(result.Stderr.find(password), std::string::npos);
    }
}

// The generator's result becomes the end of the test name, where GoogleTest accepts only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Forms, SecretsFormTest, ::testing::Values(Form::Parameter, Form::Environment, Form::File),
                         [](const auto& info) { return FormName(info.param); });

struct RefusedCase {
    const char* Label;
    /// 0: a directory; -1: nothing there; else the mode of a file holding the password.
    int Mode;
    // The words expected in the log straight after the quoted path, up to the end of the line.
    std::string Reason;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.Label; }

class SecretsRefusedFileTest : public SecretsTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SecretsRefusedFileTest, StopsTheRunBeforeAnyLogonNamingTheFileAndWhy) {
    const RefusedCase& c = GetParam();
    std::string path = dirs_.File("sql.pw");
    // A Mode of -1 passes both conditions and leaves the path empty, which is the missing file
    // case.
    if (c.Mode == 0) std::filesystem::create_directory(path);
    if (c.Mode > 0) PrivateFile("sql.pw", std::string(kSqlPassword) + "\n", static_cast<mode_t>(c.Mode));
    std::vector<std::string> arguments = Arguments();
    arguments.push_back("mssql_password_file=" + path);
    // The MongoDB password is right, so the SQL Server password file is the only reason for the
    // run to stop.
    arguments.push_back(std::string("mongo_password=") + kMongoPassword);

    auto result = Run(arguments);
    std::string log = test::FileText(log_);
    EXPECT_EQ(result.ExitCode, 1) << log;
    // The line break is part of the expected text, so nothing may follow the reason on that line.
    EXPECT_NE(log.find("[error]\tThe password file \"" + path + "\" " + c.Reason + "\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("login"), std::string::npos) << "no logon was tried\n" << log;
    EXPECT_EQ(Customers(), 0);
    EXPECT_FALSE(std::filesystem::exists(RejectedRowsFile()));
    EXPECT_EQ(log.find(kSqlPassword), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SecretsRefusedFileTest,
    ::testing::Values(RefusedCase{"ReadableByAll", 0644, std::string("can be read by others") + kChmod},
                      RefusedCase{"ReadableByGroup", 0640, std::string("can be read by its group") + kChmod},
                      RefusedCase{"Directory", 0, "is not a regular file"},
                      RefusedCase{"Missing", -1, "cannot be read: No such file or directory"}),
    [](const auto& info) { return std::string(info.param.Label); });

struct WrongCase {
    const char* Label;
    const char* SqlPassword;
    const char* MongoPassword;
};

void PrintTo(const WrongCase& c, std::ostream* out) { *out << c.Label; }

class SecretsWrongPasswordTest : public SecretsTest, public ::testing::WithParamInterface<WrongCase> {};

// Each case pairs one wrong password with the right one for the other server, so the failure comes
// from the server that the label names.
TEST_P(SecretsWrongPasswordTest, AFailedLogonDoesNotRepeatThePassword) {
    const WrongCase& c = GetParam();
    std::vector<std::string> arguments = Arguments();
    arguments.push_back(std::string("mssql_password=") + c.SqlPassword);
    arguments.push_back(std::string("mongo_password=") + c.MongoPassword);
    auto result = Run(arguments);
    std::string log = test::FileText(log_);
    EXPECT_EQ(result.ExitCode, 1) << log;
    EXPECT_NE(log.find("[error]\tCan not via cmd login database"), std::string::npos) << log;
    EXPECT_EQ(Customers(), 0);
    // The right password of the pair is looked for as well: a failure at one server must not
    // reveal the logon of the other.
    for (const char* password : {c.SqlPassword, c.MongoPassword}) {
        EXPECT_EQ(log.find(password), std::string::npos) << log;
        EXPECT_EQ(result.Stderr.find(password), std::string::npos) << result.Stderr;
    }
}

INSTANTIATE_TEST_SUITE_P(Logons, SecretsWrongPasswordTest,
                         ::testing::Values(WrongCase{"SqlServer", "Wrong-Sql-5d0c", kMongoPassword},
                                           WrongCase{"MongoDb", kSqlPassword, "Wrong-Mongo-a7e1"}),
                         [](const auto& info) { return std::string(info.param.Label); });

}  // namespace
}  // namespace stilbrook
