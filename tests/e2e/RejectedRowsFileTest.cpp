/*
 * Starts the built executable on small session files and checks the CSV files in which it keeps
 * rows that MongoDB refused: their names, bytes, backups and permissions. A test writes a session,
 * `Run` launches it against one source database and leaves the log text in `report_`, and the
 * assertions then read that text and the files below the private home directory. The servers are
 * shared by the suite, while the directories belong to a single test, so backups build up only
 * from runs within one test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "E2eServers.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

namespace fs = std::filesystem;

/// A table R of two rows in a database, the second of which MongoDB cannot
/// take: the value names the database, so a rejected-rows file shows whose
/// row it holds.
std::string TableR(const std::string& database) {
    // The braces make the value look like JSON without being any: for `cc` row 2 holds {cc} and is
    // rejected, while row 1 is stored.
    return "create table dbo.R (id int, v varchar(20))\n"
           "insert into dbo.R values (1, 'ok'), (2, '{" + database + "}')\n";
}

/// The rejected-rows files of whole runs: one per source, which no other
/// source's run touches, readable by their owner only like the run's log.
class RejectedRowsFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        servers_ = std::make_unique<test::E2eServers>("rejected-secret");
        // The dot in R.x is there to show how a table name with a dot is spelled in a file name.
        servers_->RunSql("cc", TableR("cc") + "create table dbo.[R.x] (id int, v varchar(20))\n"
                                              "insert into dbo.[R.x] values (1, '{dotted}')\n");
        servers_->RunSql("other", TableR("other"));
    }
    static void TearDownTestSuite() { servers_.reset(); }

    // `source` must end with a line break, because the Collection key is appended straight after
    // it.
    std::string Session(const std::string& name, const std::string& source, const std::string& collection) const {
        std::string path = dirs_.File(name);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a run can read it.
        std::ofstream(path, std::ios::trunc)
            << "[Convert]\n" << source << "Collection=" << collection
            << "\nLoadType=Replace\nDestFields=id|v\nLoadRowsType=All\nErrorsToAllow=50\n";
        return path;
    }

    std::string TableSession(const std::string& table) const {
        return Session(table + ".uld",
                       "ConvertType=TableToMongoCollection\nSourceType=Table\nDestType=MongoCollection\n"
                       "SourceSchema=dbo\nSourceTable=" + table + "\n",
                       "r");
    }

    std::string QuerySession(const std::string& collection) const {
        return Session(collection + ".ulq",
                       "ConvertType=QueryToMongoCollection\nSourceType=Query\nDestType=MongoCollection\n"
                       "Sql=select id, v from dbo.R\n",
                       collection);
    }

    /// Runs `session` logged on to `database`; the log goes to `log`.
    test::ProcessResult Run(const std::string& session, const std::string& database, const std::string& log) {
        // Without this, a run that dies before logging would be judged by the log of the run
        // before it.
        fs::remove(log);
        std::vector<std::string> arguments{"session=" + session, "logfile=" + log};
        for (const auto& param : servers_->LogonParams(database, "rejected")) arguments.push_back(param);
        auto result = test::RunProcess(STILBROOK_BINARY, arguments, dirs_.Environment());
        report_ = test::FileText(log);
        return result;
    }

    std::string Folder() const { return dirs_.Home() + "/Documents/Stilbrook/"; }
    std::string Log() const { return dirs_.File("run.log"); }

    static fs::perms Mode(const std::string& path) { return fs::status(path).permissions(); }

    test::IsolatedUserDirs dirs_;
    std::string report_;
    static inline std::unique_ptr<test::E2eServers> servers_;
};

TEST_F(RejectedRowsFileTest, SourcesOfTheSameNameKeepTheirOwnRejectedRows) {
    struct Case {
        std::string session;
        std::string database;
        std::string file;
        std::string row;
        std::string verified;
    };
    const std::string oneOfTwo = "Verified: 2 rows read, 1 written, 1 rejected";
    // The order matters: `cc` runs first, then `other` twice, so that `other` gets a backup while
    // the file of `cc` must stay untouched. The query reads the same dbo.R but is filed under its
    // collection, as cc.R, and the dot of R.x becomes %2E.
    const Case cases[] = {
        {TableSession("R"), "cc", "cc.dbo.R_bad.csv", "\"2\",\"{cc}\"", oneOfTwo},
        {TableSession("R"), "other", "other.dbo.R_bad.csv", "\"2\",\"{other}\"", oneOfTwo},
        {TableSession("R"), "other", "other.dbo.R_bad.csv", "\"2\",\"{other}\"", oneOfTwo},
        {QuerySession("R"), "cc", "cc.R_bad.csv", "\"2\",\"{cc}\"", oneOfTwo},
        {TableSession("R.x"), "cc", "cc.dbo.R%2Ex_bad.csv", "\"1\",\"{dotted}\"",
         "Verified: 1 row read, 0 written, 1 rejected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto result = Run(c.session, c.database, Log());
        // Exit code 2 stands for a run that finished with rejected rows; a failed item gives 1 in
        // the other tests.
        EXPECT_EQ(result.ExitCode, 2) << report_ << result.Stderr;
        EXPECT_NE(report_.find(c.verified), std::string::npos) << report_;
        EXPECT_NE(report_.find("Please see the Bad File: " + Folder() + c.file + "."), std::string::npos) << report_;
        // Comparing the whole file also proves that it has a byte order mark, no header line and
        // no accepted row.
        EXPECT_EQ(test::FileText(Folder() + c.file), "\xEF\xBB\xBF" + c.row + "\r\n");
    }
    // The first run's rows outlived two runs of the other database's table.
    EXPECT_EQ(test::FileText(Folder() + "cc.dbo.R_bad.csv"), "\xEF\xBB\xBF\"2\",\"{cc}\"\r\n");
    EXPECT_FALSE(fs::exists(Folder() + "cc.dbo.R_bad.csv.bak"));
    EXPECT_EQ(test::FileText(Folder() + "other.dbo.R_bad.csv.bak"), "\xEF\xBB\xBF\"2\",\"{other}\"\r\n")
        << "the same source's earlier file is kept as .bak";
}

// The child process inherits the umask, so it is set before both runs and restored before the
// first assertion can leave the test. Two runs are needed to get a .bak file as well.
TEST_F(RejectedRowsFileTest, RejectedRowsAndTheLogAreReadableByTheirOwnerOnly) {
    // The umask of an ordinary login, which would leave files 0644.
    mode_t saved = ::umask(022);
    std::string log = dirs_.File("logs/nightly/run.log");
    auto first = Run(TableSession("R"), "cc", log);
    auto second = Run(TableSession("R"), "cc", log);
    ::umask(saved);
    for (const auto& result : {first, second}) {
        EXPECT_EQ(result.ExitCode, 2) << report_ << result.Stderr;
    }
    EXPECT_NE(report_.find("Verified: 2 rows read, 1 written, 1 rejected"), std::string::npos) << report_;
    // Owner read and write is 0600; `owner_all` for the folders is 0700, as a folder needs the
    // execute bit to be entered.
    const fs::perms file = fs::perms::owner_read | fs::perms::owner_write;
    const fs::perms folder = fs::perms::owner_all;
    const std::pair<std::string, fs::perms> expected[] = {
        {Folder() + "cc.dbo.R_bad.csv", file},
        {Folder() + "cc.dbo.R_bad.csv.bak", file},
        {log, file},
        {Folder(), folder},
        {dirs_.Home() + "/Documents", folder},
        {dirs_.File("logs/nightly"), folder},
        {dirs_.File("logs"), folder},
        {dirs_.DataHome() + "/Stilbrook", folder},
    };
    for (const auto& [path, mode] : expected) {
        // A missing path ends the test here, since its mode would say nothing useful.
        ASSERT_TRUE(fs::exists(path)) << path;
        EXPECT_EQ(Mode(path), mode) << path;
    }
}

}  // namespace
}  // namespace stilbrook
