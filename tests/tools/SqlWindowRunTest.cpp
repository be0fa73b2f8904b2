#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "sqlserver/MsSqlDBHelper.h"
#include "sqlserver/TdsServerFixture.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniQuery.h"
#include "tools/SqlWindowRun.h"

namespace stilbrook {
namespace {

class SqlWindowRunTest : public test::TdsServerFixture {
protected:
    void SetUp() override {
        Run("create table items (id int primary key, name nvarchar(20), price decimal(9,2))");
        std::string rows;
        for (int i = 1; i <= 2500; ++i) {
            rows += "insert into items values (" + std::to_string(i) + ", 'item " + std::to_string(i) + "', 1.50);\n";
        }
        Run(rows);
    }

    TMsSqlDBHelper helper_;
};

TEST_F(SqlWindowRunTest, ASelectInAnyLetterCaseOpensItsRowsCounted) {
    TSqlWindowRun run(Db(), helper_);
    run.Run("  SELECT id, name from items where id <= 300");
    ASSERT_TRUE(run.ReturnedRows()) << (run.Messages().empty() ? "" : run.Messages()[0].Text);
    EXPECT_EQ(run.RecordCount(), std::optional<std::int64_t>(300));
    EXPECT_EQ(run.StatusText().rfind("300 record(s)  ", 0), 0u) << run.StatusText();
    EXPECT_EQ(run.StatusText().substr(run.StatusText().size() - 10), " second(s)");
    std::unique_ptr<TUniQuery> query = run.TakeQuery();
    ASSERT_TRUE(query && query->Active());
    EXPECT_EQ(query->AsText(1), "item 1");
}

TEST_F(SqlWindowRunTest, AScriptCountsTheRowsItsStatementsAffectAndReportsEachThousand) {
    std::string script;
    for (int i = 1; i <= 2500; ++i) script += "update items set price = 2 where id = " + std::to_string(i) + ";\n";
    TSqlWindowRun run(Db(), helper_);
    std::vector<std::string> progress;
    run.OnProgress = [&](const std::string& text) { progress.push_back(text); };
    run.Run(script);
    EXPECT_FALSE(run.ReturnedRows());
    EXPECT_EQ(progress, (std::vector<std::string>{"Executing... 1000 Affected", "Executing... 2000 Affected"}));
    EXPECT_EQ(run.Affected(), 2500);
    EXPECT_EQ(run.StatusText().rfind("2500 Affected  ", 0), 0u) << run.StatusText();
    ASSERT_EQ(run.Messages().size(), 2501u) << "a line for each statement, then the time";
    for (std::size_t i = 0; i < 2500; ++i) ASSERT_EQ(run.Messages()[i], (TSqlMessage{"1 Affected", false})) << i;
    EXPECT_NE(run.Messages()[2500].Text.find(" seconds. "), std::string::npos);
}

TEST_F(SqlWindowRunTest, AFailingStatementIsShownInRedAndTheNextRunWorks) {
    TSqlWindowRun run(Db(), helper_);
    run.Run("update items set price = 3 where id = 1;\nupdate no_such_table set x = 1;");
    auto failure = std::find_if(run.Messages().begin(), run.Messages().end(),
                                [](const TSqlMessage& message) { return message.Failure; });
    ASSERT_NE(failure, run.Messages().end());
    EXPECT_EQ(failure->Text.rfind("Msg 208, Level 16, Line 2: ", 0), 0u) << failure->Text;
    EXPECT_NE(failure->Text.find("no_such_table"), std::string::npos) << failure->Text;
    EXPECT_TRUE(Db().Connected()) << "the connection is opened again";

    run.Run("select count(*) from items");
    EXPECT_TRUE(run.ReturnedRows()) << (run.Messages().empty() ? "" : run.Messages()[0].Text);
}

TEST_F(SqlWindowRunTest, DefinitionsAreSubstitutedBeforeTheRun) {
    TSqlWindowRun run(Db(), helper_);
    run.Run("select name from items where id = &&wanted\n-- DEFINE wanted=42");
    ASSERT_TRUE(run.ReturnedRows()) << (run.Messages().empty() ? "" : run.Messages()[0].Text);
    std::unique_ptr<TUniQuery> query = run.TakeQuery();
    EXPECT_EQ(query->AsText(0), "item 42");
}

TEST_F(SqlWindowRunTest, ADefinitionLineOfItsOwnNeverReachesTheServer) {
    TSqlWindowRun run(Db(), helper_);
    run.Run("  DEFINE wanted=7 name=\"item 8\"\nselect name from items where id = &&wanted or name = '&&name'");
    ASSERT_TRUE(run.ReturnedRows()) << (run.Messages().empty() ? "" : run.Messages()[0].Text);
    EXPECT_EQ(run.RecordCount(), std::optional<std::int64_t>(2));

    // In a script the server's line numbers still match the editor's.
    run.Run("DEFINE id=3\nupdate items set price = 2 where id = &&id\nupdate no_such_table set x = 1");
    ASSERT_EQ(run.Messages().size(), 4u);
    EXPECT_EQ(run.Messages()[0], (TSqlMessage{"1 Affected", false}));
    EXPECT_TRUE(run.Messages()[1].Failure);
    EXPECT_EQ(run.Messages()[1].Text.rfind("Msg 208, Level 16, Line 3: ", 0), 0u) << run.Messages()[1].Text;
    EXPECT_EQ(run.Messages()[1].Text.find("DEFINE"), std::string::npos) << run.Messages()[1].Text;
}

TEST_F(SqlWindowRunTest, SecondsAreShownAsTheirShortestDecimal) {
    EXPECT_EQ(TSqlWindowRun::Seconds(512), "0.512");
    EXPECT_EQ(TSqlWindowRun::Seconds(1500), "1.5");
    EXPECT_EQ(TSqlWindowRun::Seconds(0), "0");
}

}  // namespace
}  // namespace stilbrook
