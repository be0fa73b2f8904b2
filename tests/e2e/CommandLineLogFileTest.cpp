/*
 * Checks what a command-line run does when its log file can or cannot be written: a missing folder
 * is created, a file that cannot be opened stops the run before data is touched, and a disk that
 * fills midway moves the report to standard error. SetUp puts a marker document into the target
 * collection, and the tests then look at exit status, both output streams and that collection.
 * Situations that need a read-only or tiny disk are built by RunInPrivateMount, in a mount
 * namespace of the child process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "E2eServers.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoQuery.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {


constexpr const char* kSession = "quarterly_sales.uls";
constexpr const char* kCollection = "sales_2023";
/// "[yyyy-mm-dd hh:mm:ss:zzz] " before every log line.
constexpr std::size_t kStampLength = 26;

/// The demo shop database on both test servers, shared by the suite; each
/// test runs the real executable in a private home against a fresh MongoDB
/// database whose target collection already holds one document, so that a
/// run that dropped it shows.
class CommandLineLogFileTest : public ::testing::Test {
protected:
    static constexpr const char* kSqlPassword = "e2e-secret";

    static void SetUpTestSuite() {
        servers_ = test::E2eServers::WithDemoShop(kSqlPassword);
    }
    static void TearDownTestSuite() { servers_.reset(); }

    void SetUp() override {
        database_ = test::TestDatabaseName("e2e_log_");
        session_ = dirs_.File(kSession);
        std::filesystem::copy_file(std::string(STILBROOK_SOURCE_DIR) + "/examples/sessions/" + kSession, session_);
        // The marker goes in before the run. The session replaces its target, so the document's
        // survival shows that the run stopped before the drop.
        TMongoClient client({"127.0.0.1", servers_->Mongo().Port(), database_, "", ""});
        client.Insert(kCollection, TBsonDocument::FromJson("{kept: true}"));
    }

    std::vector<std::string> Arguments(const std::string& log) const {
        std::vector<std::string> arguments{"session=" + session_, "logfile=" + log};
        for (const auto& param : servers_->LogonParams("DemoShop", database_)) arguments.push_back(param);
        return arguments;
    }

    test::ProcessResult Run(const std::string& log) {
        return test::RunProcess(STILBROOK_BINARY, Arguments(log), dirs_.Environment());
    }

    /// Runs the executable where `folder` is a fresh tmpfs of its own mount
    /// namespace, made ready by the shell commands `setup` ("$1" is the folder).
    test::ProcessResult RunInPrivateMount(const std::string& setup, const std::string& folder,
                                          const std::string& log) {
        // The -r option maps the user to root in a new user namespace, which permits the mount,
        // and -m gives the child its own mount table. The word "sh" after the script becomes $0
        // and the folder $1; shift then leaves the executable and its arguments in "$@". Because
        // of set -e a failed mount ends the shell before the executable starts, and exec makes the
        // executable's exit status the one reported.
        std::vector<std::string> arguments{"-rm", "sh", "-c", "set -e; " + setup + "; shift; exec \"$@\"",
                                           "sh", folder, STILBROOK_BINARY};
        for (const auto& argument : Arguments(log)) arguments.push_back(argument);
        return test::RunProcess("/usr/bin/unshare", arguments, dirs_.Environment());
    }

    std::vector<TBsonDocument> Documents() const { return servers_->Documents(database_, kCollection); }

    /// Whether the target collection is still the one document put there
    /// before the run.
    bool TargetUntouched() {
        auto documents = Documents();
        // A drop would leave no document and a finished conversion 1200, while the "kept" field
        // shows that the one found is the marker and not a converted row.
        return documents.size() == 1 && documents.front().Has("kept");
    }

    test::IsolatedUserDirs dirs_;
    std::string database_;
    std::string session_;
    static inline std::unique_ptr<test::E2eServers> servers_;
};

std::string CannotWrite(const std::string& log, const std::string& reason) {
    return "Cannot write the log file \"" + log + "\": " + reason;
}

/// Items whose counts were proven in a report (-1 when one did not add up).
int VerifiedItems(const std::string& report) {
    // One item that does not add up outweighs the proven ones, so this is looked for before
    // counting. A report without any proof gives 0.
    if (report.find("NOT VERIFIED") != std::string::npos) return -1;
    int items = 0;
    for (auto at = report.find("] Verified: "); at != std::string::npos; at = report.find("] Verified: ", at + 1)) {
        ++items;
    }
    return items;
}

// Follows directly on the CannotWrite text when writing fails after the file was opened. A log
// that cannot be opened is reported without it.
const std::string kGoesOn = "; the rest of the report goes to standard error\n";

TEST_F(CommandLineLogFileTest, AMissingFolderOfTheLogFileIsCreatedAndTheRunGoesOn) {
    std::string log = dirs_.File("logs/nightly/sales.log");
    auto result = Run(log);
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr << test::FileText(log);
    EXPECT_EQ(result.Stderr, "");
    EXPECT_NE(test::FileText(log).find("] Total Convert Records: 1200\r\n"), std::string::npos)
        << test::FileText(log);
    // A marker that survived would make this 1201.
    EXPECT_EQ(Documents().size(), 1200u) << "Replace dropped the document put there before";
    EXPECT_EQ(VerifiedItems(test::FileText(log)), 3) << test::FileText(log);
}

TEST_F(CommandLineLogFileTest, ALogFileThatCannotBeOpenedStopsTheRunBeforeAnythingIsDropped) {
    std::filesystem::create_directory(dirs_.File("folder.log"));
    std::ofstream(dirs_.File("plain.txt")) << "in the way of a folder";
    // The first path is itself a folder; the second has a plain file where a folder would have to
    // be created. The expected reasons are the system's own error texts.
    const std::pair<std::string, std::string> cases[] = {
        {dirs_.File("folder.log"), "Is a directory"},
        {dirs_.File("plain.txt/sales.log"), "Not a directory"},
    };
    for (const auto& [log, reason] : cases) {
        auto result = Run(log);
        EXPECT_EQ(result.ExitCode, 1) << log;
        EXPECT_EQ(result.Stderr, CannotWrite(log, reason) + "\n");
        EXPECT_EQ(result.Stdout, "");
        EXPECT_TRUE(TargetUntouched()) << log;
    }
}

TEST_F(CommandLineLogFileTest, ALogFileOnAReadOnlyMountStopsTheRunBeforeAnythingIsDropped) {
    // Unprivileged mount namespaces are not available on every Linux system, so the test is
    // skipped with the reason instead of failing.
    if (std::string trouble = test::PrivateMountTrouble(); !trouble.empty()) {
        GTEST_SKIP() << "a read-only mount needs a private mount namespace: " << trouble;
    }
    std::string folder = dirs_.File("readonly");
    std::filesystem::create_directory(folder);
    const std::string setup = "mount -t tmpfs -o size=1m tmpfs \"$1\"; mount -o remount,ro \"$1\"";
    // One log lies in the existing folder, the other needs a folder created first. File creation
    // and folder creation must both end in the same message.
    for (const std::string& log : {folder + "/sales.log", folder + "/missing/sales.log"}) {
        auto result = RunInPrivateMount(setup, folder, log);
        EXPECT_EQ(result.ExitCode, 1) << log;
        EXPECT_EQ(result.Stderr, CannotWrite(log, "Read-only file system") + "\n");
        EXPECT_EQ(result.Stdout, "");
        EXPECT_TRUE(TargetUntouched()) << log;
    }
}

TEST_F(CommandLineLogFileTest, AFullDeviceAtTheFirstLineStopsTheRunBeforeTheSession) {
    // Linux lets /dev/full be opened but fails writes to it with "No space left on device", so the
    // error comes with the first line and not at opening.
    auto result = Run("/dev/full");
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Stderr.find(CannotWrite("/dev/full", "No space left on device") + kGoesOn), 0u)
        << result.Stderr;
    EXPECT_NE(result.Stderr.find("] [info]\t" + session_ + "\n"), std::string::npos) << result.Stderr;
    EXPECT_EQ(result.Stdout, "");
    EXPECT_TRUE(TargetUntouched()) << "the session did not run";
}

TEST_F(CommandLineLogFileTest, ADiskThatFillsDuringTheRunSendsTheRestOfTheReportToStandardError) {
    if (std::string trouble = test::PrivateMountTrouble(); !trouble.empty()) {
        GTEST_SKIP() << "a small disk of its own needs a private mount namespace: " << trouble;
    }
    // A one-page tmpfs and a log of earlier runs that leaves room for this
    // run's first two lines (the session and "Start Convert"), so the disk
    // fills once the conversion is under way.
    const std::size_t page = 4096;
    // Each line takes its stamp, its text and two bytes for the line end. For a session path of 40
    // characters that is 26+7+40+2 = 75 and 26+13+2 = 41, plus 10 spare: 126 bytes of room after
    // 3970 bytes of filler. The spare must stay below the 26 bytes of a stamp, so that a third
    // line cannot fit.
    std::size_t room = (kStampLength + std::string("[info]\t").size() + session_.size() + 2) +
                       (kStampLength + std::string("Start Convert").size() + 2) + 10;
    std::string folder = dirs_.File("small");
    std::filesystem::create_directory(folder);
    std::string log = folder + "/sales.log";
    // The head and tr commands fill the file with '#' characters, so that the earlier log is plain
    // text and not zero bytes.
    std::string setup = "mount -t tmpfs -o size=4k tmpfs \"$1\"; head -c " + std::to_string(page - room) +
                        " /dev/zero | tr '\\0' '#' > \"$1/sales.log\"";

    auto result = RunInPrivateMount(setup, folder, log);
    // The run reports failure because its log is incomplete, although the conversion itself
    // reaches all 1200 documents.
    EXPECT_EQ(result.ExitCode, 1) << result.Stderr;
    EXPECT_EQ(result.Stderr.find(CannotWrite(log, "No space left on device") + kGoesOn), 0u) << result.Stderr;
    // Lines on standard error end in "\n" alone, unlike the "\r\n" expected in the log file.
    EXPECT_NE(result.Stderr.find("] Total Convert Records: 1200\n"), std::string::npos) << result.Stderr;
    EXPECT_EQ(result.Stderr.find("Start Convert"), std::string::npos) << "it was written to the log file";
    EXPECT_EQ(Documents().size(), 1200u) << "the conversion went on to its end";
    EXPECT_EQ(VerifiedItems(test::FileText(log) + result.Stderr), 3) << "the proof is split, not lost";
}

}  // namespace
}  // namespace stilbrook
