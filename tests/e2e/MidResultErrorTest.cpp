/*
 * Runs the built program on a source table whose result breaks off with a server error, once for
 * each of four session kinds, and checks the exit code and the counts in the log. The servers and
 * the source tables are made once for the suite, and the cases only read those tables. Each case
 * writes a session file, runs it with the logon parameters of both servers and searches the log
 * text that comes back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "E2eServers.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"

namespace stilbrook {
namespace {

/// 200 rows whose 120th holds a date SQL Server cannot convert: the server
/// sends the 119 rows before it, then error 241, as real servers send
/// conversion, arithmetic and deadlock errors while a result streams.
constexpr const char* kMidErrorSql = R"(create table dbo.D (i int)
insert into dbo.D values (0),(1),(2),(3),(4),(5),(6),(7),(8),(9)
create table dbo.mid (id int, d date)
insert into dbo.mid select a.i*100+b.i*10+c.i+1,
  case when a.i*100+b.i*10+c.i+1 = 120 then 'garbage' else '2021-01-01' end
  from dbo.D a, dbo.D b, dbo.D c where a.i < 2
create table dbo.fine (id int, d date)
insert into dbo.fine values (1, '2021-01-01')
)";

/// An error in the middle of a result fails the item with the server's
/// message and number; it is never taken for the end of the table.
class MidResultErrorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        servers_ = std::make_unique<test::E2eServers>("mid-secret");
        // The ids run from 1 to 200 as a.i is 0 or 1; the bad date falls on a=1, b=1, c=9, which
        // gives 100+10+9+1 = 120.
        servers_->RunSql("Mid", kMidErrorSql);
    }
    static void TearDownTestSuite() { servers_.reset(); }

    std::string Session(const std::string& extension, const std::string& keys) {
        std::string path = dirs_.File("mid." + extension);
        // `keys` must end with a line break, or its last key would run into LoadRowsType. The run
        // may reject up to 50 rows, yet the single read error still has to fail the item.
        std::ofstream(path, std::ios::trunc) << "[Convert]\n" << keys << "LoadRowsType=All\nErrorsToAllow=50\n";
        return path;
    }

    int Run(const std::string& session, std::string& report) {
        std::string log = dirs_.File("mid.log");
        // All four cases use this one log name in the same folders, so the old file goes first and
        // `report` holds nothing from the case before.
        std::filesystem::remove(log);
        std::vector<std::string> arguments{"session=" + session, "logfile=" + log, "verify=count"};
        for (const auto& param : servers_->LogonParams("Mid", "mid")) arguments.push_back(param);
        int code = test::RunProcess(STILBROOK_BINARY, arguments, dirs_.Environment()).ExitCode;
        std::ifstream in(log, std::ios::binary);
        report.assign(std::istreambuf_iterator<char>(in), {});
        return code;
    }

    test::IsolatedUserDirs dirs_;
    static inline std::unique_ptr<test::E2eServers> servers_;
};

TEST_F(MidResultErrorTest, EverySessionKindFailsTheItemWithTheServersErrorAndItsCounts) {
    const std::string table = "SourceSchema=dbo\nSourceTable=mid\n";
    struct Case {
        const char* extension;
        std::string keys;
        /// What the run stored: the failed item's rows before the error count.
        int total;
    };
    // The two table sets also load dbo.fine with its single row, so their total is 119+1 = 120. It
    // stands after the failing table in one set and before it in the other: the failure must
    // neither stop the tables that follow nor lose those already loaded.
    const Case cases[] = {
        {"uld", "ConvertType=TableToMongoCollection\n" + table + "Collection=mid\nLoadType=Replace\nDestFields=id|d\n",
         119},
        {"ulq", "ConvertType=QueryToMongoCollection\nSql=select id, d from dbo.mid\nCollection=mid\n"
                "LoadType=Replace\nDestFields=id|d\n", 119},
        {"ula", "ConvertType=TableSetToMongoCollectionSet\nSourceSchema=dbo\nSelectedItems=mid,fine\nSourceTable=mid\n"
                "LoadType=Replace\nCollectionMaps=-1;mid;mid|-1;fine;fine\nFieldsMaps=\n", 120},
        {"uls", "ConvertType=TableSetToMongoCollection\nSourceSchema=dbo\nSelectedItems=fine,mid\nSourceTable=fine\n"
                "Collection=mid\nLoadType=Replace\nDestFields=id|d\n", 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        std::string report;
        EXPECT_EQ(Run(Session(c.extension, c.keys), report), 1) << report;
        EXPECT_NE(report.find("Read Data Error, at: Row 120: SQL Server error 241: Conversion failed when converting "
                              "date and/or time from character string."),
                  std::string::npos)
            << report;
        EXPECT_NE(report.find("Item failed after 119 rows read, 119 written, 0 rejected"), std::string::npos) << report;
        // The text names 119 rows because in a table set dbo.fine can rightly be verified with its
        // own row.
        EXPECT_EQ(report.find("Verified: 119 rows read"), std::string::npos) << "the cut result is no whole table";
        // The line break after the number keeps 119 from matching the start of a longer one, such
        // as 1190.
        EXPECT_NE(report.find("Total Convert Records: " + std::to_string(c.total) + "\r\n"), std::string::npos)
            << report;
    }
}

}  // namespace
}  // namespace stilbrook
