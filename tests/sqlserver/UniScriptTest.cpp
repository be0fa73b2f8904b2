/*
 * Checks how a SQL script is cut into batches at its GO lines and what is reported while the
 * batches run. The splitting test works on strings alone; the others run scripts on the test
 * server and watch them through the OnResult and OnError callbacks or a query attached as data
 * set. Callbacks and data set are put in place before Execute, which runs the batches in order and
 * throws when one fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TdsServerFixture.h"
#include "sqlserver/UniError.h"
#include "sqlserver/UniQuery.h"
#include "sqlserver/UniScript.h"

namespace stilbrook {
namespace {

struct SplitCase {
    const char* script;
    std::vector<std::string> batches;
};

// A GO line is dropped in any letter case and with blanks around it, while the line break before
// it stays with the batch it ends. Batches of nothing but white space vanish, so "Go", an empty
// line and "GO" produce no empty entry. "GO 2x" is no separator and remains ordinary text.
TEST(UniScriptSplitTest, BatchesEndAtLinesHoldingOnlyGo) {
    const std::vector<SplitCase> cases = {
        {"select 1", {"select 1"}},
        {"select 1\nGO\nselect 2", {"select 1\n", "select 2"}},
        {"select 1\r\n  go  \r\nselect 2\r\n", {"select 1\r\n", "select 2\r\n"}},
        {"select 1\nGo\n\nGO\nselect 2\ngo", {"select 1\n", "select 2\n"}},
        {"select 'GO'\nselect 1 as GOTO\nGO 2x\n", {"select 'GO'\nselect 1 as GOTO\nGO 2x\n"}},
        {"\n  \nGO\n", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(TUniScript::SplitBatches(c.script), c.batches) << c.script;
}

class UniScriptTest : public test::TdsServerFixture {
protected:
    // Flattens a result into one comparable string: batch 1 returning two rows of column name
    // becomes "1 rows 2 name", and an update of one row becomes "1 affected 1".
    static std::string Describe(const TScriptResult& result) {
        std::string text = std::to_string(result.Batch) + (result.IsResultSet ? " rows " : " affected ");
        text += std::to_string(result.Rows);
        for (const auto& column : result.Columns) text += " " + column;
        return text;
    }
};

TEST_F(UniScriptTest, EveryResultSetAndAffectedCountIsReportedInOrder) {
    TUniScript script(Db());
    std::vector<std::string> reports;
    script.OnResult = [&](const TScriptResult& result) { reports.push_back(Describe(result)); };
    script.SQL =
        "create table Fruit (name nvarchar(20))\n"
        "GO\n"
        "insert into Fruit values (N'apple')\ninsert into Fruit values (N'pear')\n"
        "select name from Fruit\n"
        "update Fruit set name = N'plum' where name = N'pear'\n"
        "insert into Fruit values (N'fig')\n"
        "select count(1) as n from Fruit\n"
        "select name from Fruit where name = N'plum'\n"
        "delete from Fruit where name = N'fig'\n"
        "GO\n"
        "delete from Fruit\n";
    script.Execute();
    // Batches are numbered from 1, and create table adds no report. Three fruits are inserted and
    // fig is deleted, so the delete in the last batch affects the remaining two.
    EXPECT_EQ(reports, (std::vector<std::string>{"1 affected 1", "1 affected 1", "1 rows 2 name", "1 affected 1",
                                                 "1 affected 1", "1 rows 1 n", "1 rows 1 name", "1 affected 1",
                                                 "2 affected 2"}));
}

TEST_F(UniScriptTest, TheLastBatchLeavesItsResultOpenInTheDataSet) {
    TUniQuery query(Db());
    TUniScript script(Db());
    script.SetDataSet(&query);
    script.SQL = "create table Kept (v int)\nGO\ninsert into Kept values (5)\ninsert into Kept values (6)\n"
                 "GO\ndeclare @min int = 5\nselect v from Kept where v > @min";
    // The earlier batches return no rows; the last one declares @min as 5, so of the values 5 and
    // 6 only 6 is left to read.
    script.Execute();
    ASSERT_TRUE(query.Active());
    EXPECT_EQ(query.AsText(0), "6");
    query.Next();
    EXPECT_TRUE(query.Eof());
}

TEST_F(UniScriptTest, AFailingBatchReachesTheErrorHandlerAndStopsTheScript) {
    TUniScript script(Db());
    std::string failedStatement;
    std::string failedMessage;
    script.OnError = [&](const std::string& statement, const EUniError& error) {
        failedStatement = statement;
        failedMessage = error.what();
    };
    script.SQL = "create table Before (v int)\nGO\nselect * from Missing\nGO\ncreate table After (v int)\n";
    // The handler does not swallow the error: it gets the batch text, line break included, and
    // Execute still throws.
    EXPECT_THROW(script.Execute(), EUniError);
    EXPECT_EQ(failedStatement, "select * from Missing\n");
    EXPECT_EQ(failedMessage, "Invalid object name 'Missing'.");
    TUniQuery query(Db());
    query.SQL = "select count(1) from INFORMATION_SCHEMA.TABLES where TABLE_NAME in ('Before', 'After')";
    query.Open();
    // A count of 1 means that Before was created and the batch behind the failing one never ran.
    EXPECT_EQ(query.AsInteger(0), 1);
}

}  // namespace
}  // namespace stilbrook
