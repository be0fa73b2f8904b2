#include <filesystem>
#include <regex>

#include "EngineFixture.h"
#include "base/ExceptionReport.h"
#include "base/ExceptionStat.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "log/MemoryLogAppender.h"
#include "engine/ConvertStatus.h"
#include "session/MongoCollectionsContainOptions.h"
#include "session/NItemDestSetOptions.h"

namespace stilbrook {
namespace {

using test::EngineFixture;

class ConvertSessionExecutorTest : public EngineFixture {
protected:
    void Reject(int from, int to) {
        for (int r = from; r <= to; ++r) target_.RejectedKeys.push_back("k" + std::to_string(r));
    }
    std::vector<std::string> Keys(const std::string& collection) {
        std::vector<std::string> keys;
        for (const auto& row : target_.Documents[collection]) keys.push_back(row.at(0));
        return keys;
    }
    static bool Contains(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(ConvertSessionExecutorTest, AllowanceOfThreeStopsAfterTheFourthFailedRow) {
    NumberedTable("items", 10);
    Reject(2, 10);
    auto session = TableSession("items", "people");
    session->Misc().ErrorsToAllow = 3;
    EXPECT_TRUE(Run(*session));

    const TConvertStatus& status = executor_.Converter().Status();
    EXPECT_EQ(Keys("people"), (std::vector<std::string>{"k1"}));
    EXPECT_EQ(status.Errors, 4);
    EXPECT_EQ(status.Converted, 1);
    EXPECT_EQ(status.LimitText, "Maxinum error count (3) exceeded. ");
    EXPECT_TRUE(Contains(LogLines(), "Maxinum error count (3) exceeded. "));
    std::string badFile = ReadAll(dirs_.File("items_bad.csv"));
    EXPECT_NE(badFile.find("\"k5\""), std::string::npos);
    EXPECT_EQ(badFile.find("\"k6\""), std::string::npos) << "rows after the limit are not read";
}

TEST_F(ConvertSessionExecutorTest, AllowanceOfZeroReadsToTheEnd) {
    NumberedTable("items", 10);
    Reject(2, 10);
    auto session = TableSession("items", "people");
    session->Misc().ErrorsToAllow = 0;
    Run(*session);
    EXPECT_EQ(executor_.Converter().Status().Errors, 9);
    EXPECT_EQ(executor_.Converter().Status().LimitText, "");
    EXPECT_NE(ReadAll(dirs_.File("items_bad.csv")).find("\"k10\""), std::string::npos);
}

TEST_F(ConvertSessionExecutorTest, PartLoadCopiesTheWindowOfRows) {
    NumberedTable("items", 100);
    auto session = TableSession("items", "people");
    session->RowsSelect().LoadRowsType = "Part";
    session->RowsSelect().SkipRows = 10;
    session->RowsSelect().LoadRows = 5;
    Run(*session);
    EXPECT_EQ(Keys("people"), (std::vector<std::string>{"k11", "k12", "k13", "k14", "k15"}));
    EXPECT_EQ(executor_.Converter().Status().TotalRows, 5);
    EXPECT_EQ(executor_.TotalRecords(), 5);
}

TEST_F(ConvertSessionExecutorTest, SkippingEveryRowFailsTheItemWithBothNumbers) {
    NumberedTable("items", 100);
    auto session = TableSession("items", "people");
    session->RowsSelect().LoadRowsType = "part";
    session->RowsSelect().SkipRows = 100;
    EXPECT_TRUE(Run(*session));
    auto lines = LogLines();
    EXPECT_TRUE(Contains(lines, "Convert Failed"));
    EXPECT_TRUE(Contains(lines, "ConvertSessionExecutor.Convert GridDataConverter.Execute Exception"));
    EXPECT_TRUE(Contains(lines, "Error: Skip rows (100) >= Total rows (100)"));
    EXPECT_TRUE(target_.Journal.empty());
}

TEST_F(ConvertSessionExecutorTest, CleanRunWritesExactlyTheReportLines) {
    NumberedTable("items", 3);
    auto session = TableSession("items", "people");
    Run(*session);
    auto lines = LogLines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Start Convert");
    EXPECT_EQ(lines[1], "From Table: items");
    EXPECT_EQ(lines[2], "To Collection: people");
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(R"(3 records    Elapsed: \d\d:\d\d:\d\d\.\d{3})")))
        << lines[3];
    EXPECT_EQ(lines[4], "Verified: 3 rows read, 3 written, 0 rejected");
    EXPECT_EQ(lines[5], "Total Convert Records: 3");
    EXPECT_EQ(lines[6], "End Convert");
    EXPECT_FALSE(std::filesystem::exists(dirs_.File("items_bad.csv")));
}

TEST_F(ConvertSessionExecutorTest, FailedRowsAreReportedWithTheirValuesAndTheBadFile) {
    NumberedTable("items", 3);
    Reject(2, 2);
    auto session = TableSession("items", "people");
    Run(*session);
    std::string badFile = dirs_.File("items_bad.csv");
    auto lines = LogLines();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[1],
              "Write Data Error, at:  Row 2\r\n"
              "Col: 0  Value: k2  Length: 2\r\n"
              "Col: 1  Value: name 2  Length: 6\r\n"
              "Col: 2  Value: n  Length: 1\r\n"
              "\r\n"
              "E11000 duplicate key k2");
    EXPECT_EQ(lines[2], "On record index 4, Please see the Bad File: " + badFile + ".");
    EXPECT_TRUE(std::regex_match(
        lines[5], std::regex(R"(2 records    Elapsed: \d\d:\d\d:\d\d\.\d{3}\.  1 rows can not convert\.)")))
        << lines[5];
    EXPECT_EQ(lines[6], "Verified: 3 rows read, 2 written, 1 rejected");
    EXPECT_EQ(lines[7], "Total Convert Records: 2");
}

TEST_F(ConvertSessionExecutorTest, AValueTheWriterCannotTakeIsASetValueError) {
    auto& table = NumberedTable("items", 2);
    table.Rows[1][2] = "unsettable";
    auto session = TableSession("items", "people");
    Run(*session);
    EXPECT_TRUE(Contains(LogLines(),
                         "Set Value Error, at  Row 2, Col: 2 [note], Value: unsettable\r\n"
                         "cannot take this value"));
    EXPECT_EQ(Keys("people"), (std::vector<std::string>{"k1"}));
}

TEST_F(ConvertSessionExecutorTest, BadFileIsQuotedFlattenedAndKeptOnlyWhileNeeded) {
    auto& table = NumberedTable("items", 3);
    table.Rows[1][2] = "say \"hi\"\r\nthere";
    Reject(2, 2);
    auto session = TableSession("items", "people");
    Run(*session);
    std::string path = dirs_.File("items_bad.csv");
    EXPECT_EQ(ReadAll(path), "\xEF\xBB\xBF\"k2\",\"name 2\",\"say \"\"hi\"\" there\"\r\n");

    target_.RejectedKeys = {"k3"};
    Run(*session);
    EXPECT_EQ(ReadAll(path), "\xEF\xBB\xBF\"k3\",\"name 3\",\"n\"\r\n");
    EXPECT_EQ(ReadAll(path + ".bak"), "\xEF\xBB\xBF\"k2\",\"name 2\",\"say \"\"hi\"\" there\"\r\n");

    target_.RejectedKeys.clear();
    Run(*session);
    EXPECT_FALSE(std::filesystem::exists(path)) << "a run without bad rows removes the old file";
    EXPECT_EQ(ReadAll(path + ".bak"), "\xEF\xBB\xBF\"k3\",\"name 3\",\"n\"\r\n") << "and keeps it as .bak";
}

TEST_F(ConvertSessionExecutorTest, BatchWriterFailuresCountEveryRejectedRow) {
    NumberedTable("items", 10);
    target_.BatchSize = 4;
    target_.RejectedKeys = {"k3", "k9"};
    auto session = TableSession("items", "people");
    Run(*session);
    const TConvertStatus& status = executor_.Converter().Status();
    EXPECT_EQ(Keys("people").size(), 8u);
    EXPECT_EQ(status.Errors, 2);
    EXPECT_EQ(status.Converted, 8);
    EXPECT_TRUE(Contains(LogLines(), "1 rows of the batch were rejected\r\nbatch insert failed"));
    EXPECT_EQ(ReadAll(dirs_.File("items_bad.csv")),
              "\xEF\xBB\xBF\"k3\",\"name 3\",\"n\"\r\n\"k9\",\"name 9\",\"n\"\r\n");
}

TEST_F(ConvertSessionExecutorTest, FewerFieldsThanColumnsFailsTheItem) {
    NumberedTable("items", 3);
    auto session = TableSession("items", "people");
    dynamic_cast<TMongoCollectionDestOptions&>(session->DestSet().DestOptions()).FieldNames = {"key", "name"};
    Run(*session);
    EXPECT_TRUE(Contains(LogLines(),
                         "ReadColumnCount: 3 > WriteColumnCount: 2, SourceOptions.SelectedColumnCount: 3, "
                         "SourceOptions.OriginColumnCount: 3. "));
    EXPECT_TRUE(target_.Documents["people"].empty());
}

TEST_F(ConvertSessionExecutorTest, EmptySourceIsSkippedWithoutTouchingTheTargetWhenConfigured) {
    NumberedTable("empty", 0);
    auto session = TableSession("empty", "people");
    dynamic_cast<TMongoCollectionDestOptions&>(session->DestSet().DestOptions()).LoadType = "Replace";
    target_.Documents["people"] = {{"old"}};
    TConfigSettings settings;
    settings.NotCreateEmptyExportFile = true;
    TConfigSettings::SetCurrent(settings);
    Run(*session);
    EXPECT_TRUE(target_.Journal.empty());
    EXPECT_EQ(target_.Documents["people"].size(), 1u);
    EXPECT_EQ(executor_.SucceededItems(), (std::vector<std::string>{"empty"}));

    TConfigSettings::SetCurrent(TConfigSettings());
    Run(*session);
    EXPECT_EQ(target_.Journal, (std::vector<std::string>{"BeforeWork people", "drop people",
                                                         "AfterWork people"}));
}

TEST_F(ConvertSessionExecutorTest, ManyTablesIntoOneCollectionDropOnceAndAppendTheRest) {
    NumberedTable("first", 2);
    NumberedTable("second", 3);
    auto session = ManyTablesSession("TableSetToMongoCollection", {"first", "second"});
    auto& dest = dynamic_cast<TMongoCollectionDestOptions&>(session->DestSet().DestOptions());
    dest.Collection = "all";
    dest.LoadType = "Replace";
    dest.FieldNames = {"key", "name", "note"};
    target_.Documents["all"] = {{"old"}};
    Run(*session);
    EXPECT_EQ(target_.Journal,
              (std::vector<std::string>{"BeforeWork all", "drop all", "AfterWork all"}));
    EXPECT_EQ(Keys("all"), (std::vector<std::string>{"k1", "k2", "k1", "k2", "k3"}));
    EXPECT_EQ(executor_.TotalRecords(), 5);
}

TEST_F(ConvertSessionExecutorTest, ManyTablesIntoManyCollectionsRunTheWriterPerItem) {
    NumberedTable("first", 2);
    NumberedTable("second", 1);
    auto session = ManyTablesSession("TableSetToMongoCollectionSet", {"first", "second"});
    auto& container = dynamic_cast<TNItemDestSetOptions&>(session->DestSet()).Container();
    dynamic_cast<TMongoCollectionsContainOptions&>(container).LoadType = "Replace";
    Run(*session);
    EXPECT_EQ(target_.Journal,
              (std::vector<std::string>{"BeforeWork first", "drop first", "AfterWork first",
                                        "BeforeWork second", "drop second", "AfterWork second"}));
    EXPECT_EQ(Keys("second"), (std::vector<std::string>{"k1"}));
}

TEST_F(ConvertSessionExecutorTest, StopDuringTheThirdOfFiveItemsEndsTheRunWithASummary) {
    std::vector<std::string> tables{"t1", "t2", "t3", "t4", "t5"};
    for (const auto& table : tables) NumberedTable(table, 5);
    auto session = ManyTablesSession("TableSetToMongoCollectionSet", tables);
    int rows = 0;
    executor_.SetPump([&] {
        if (++rows == 12) executor_.Stop();
    });
    EXPECT_TRUE(Run(*session));
    auto lines = LogLines();
    std::vector<std::string> tail(lines.end() - 6, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Total 5 tables", "Converted 3 tables",
                                              "Succeeded 2 tables", "Failed (partly) 1 tables",
                                              "Failed (partly) tables:", "t3"}));
    EXPECT_TRUE(Contains(lines, "Stopped"));
    EXPECT_TRUE(target_.Documents["t4"].empty());
    EXPECT_EQ(executor_.SucceededItems(), (std::vector<std::string>{"t1", "t2"}));
}

TEST_F(ConvertSessionExecutorTest, EachTargetIsSettledAfterItsLastItemAndFailedByAnyItemThatFailed) {
    struct Case {
        std::string name;
        std::string convertType;
        std::vector<std::string> tables;
        int stopAfterRows;  ///< 0: no stop
        std::vector<std::string> settlements;
    };
    for (const auto& table : {"t1", "t2", "t3"}) NumberedTable(table, 5);
    const Case cases[] = {
        {"tables into collections", "TableSetToMongoCollectionSet", {"t1", "t2", "t3"}, 0,
         {"settle t1", "settle t2", "settle t3", "end run"}},
        {"a missing table starts no collection and fails no other", "TableSetToMongoCollectionSet",
         {"t1", "gone", "t3"}, 0, {"settle t1", "settle t3", "end run"}},
        {"a stop in the second item fails it, and the run ends there", "TableSetToMongoCollectionSet",
         {"t1", "t2", "t3"}, 7, {"settle t1", "fail t2", "settle t2", "end run"}},
        {"similar tables settle their collection once, after the last", "TableSetToMongoCollection",
         {"t1", "t2", "t3"}, 0, {"settle all", "end run"}},
        {"a similar table that fails fails the collection", "TableSetToMongoCollection", {"t1", "gone", "t3"}, 0,
         {"fail all", "settle all", "end run"}},
        {"a stop before the last similar table leaves the settling to the end of the run",
         "TableSetToMongoCollection", {"t1", "t2", "t3"}, 7, {"end run"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        target_.Settlements.clear();
        auto session = ManyTablesSession(c.convertType, c.tables);
        if (c.convertType == "TableSetToMongoCollection") {
            auto& dest = dynamic_cast<TMongoCollectionDestOptions&>(session->DestSet().DestOptions());
            dest.Collection = "all";
            dest.FieldNames = {"key", "name", "note"};
        }
        int rows = 0;
        executor_.SetPump([&] {
            if (++rows == c.stopAfterRows) executor_.Stop();
        });
        Run(*session);
        EXPECT_EQ(target_.Settlements, c.settlements);
    }
}

TEST_F(ConvertSessionExecutorTest, SummaryListsFailedItemsInTheOrderTheyFailed) {
    std::vector<std::string> tables{"a", "b", "c", "d", "e", "f", "g"};
    for (const auto& table : tables) NumberedTable(table, 2);
    auto& brokenB = database_.Tables[database_.Tables.size() - 6];
    brokenB.Rows[0][0] = "bad-b";
    auto& brokenF = database_.Tables[database_.Tables.size() - 2];
    brokenF.Rows[0][0] = "bad-f";
    target_.RejectedKeys = {"bad-b", "bad-f"};
    auto session = ManyTablesSession("TableSetToMongoCollectionSet", tables);
    Run(*session);
    auto lines = LogLines();
    std::vector<std::string> tail(lines.end() - 7, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Total 7 tables", "Converted 7 tables",
                                              "Succeeded 5 tables", "Failed (partly) 2 tables",
                                              "Failed (partly) tables:", "b", "f"}));
}

TEST_F(ConvertSessionExecutorTest, AnItemThatCannotBeConfiguredFailsAlone) {
    NumberedTable("first", 1);
    auto session = ManyTablesSession("TableSetToMongoCollectionSet", {"first"});
    auto& map = dynamic_cast<TNToNItemMapOptions&>(session->ItemMap());
    map.Items.insert(map.Items.begin(), {true, "missing", "To Be Created"});
    Run(*session);
    auto lines = LogLines();
    EXPECT_TRUE(Contains(lines, "ConvertSessionExecutor.Convert ConvertSession.ConfigOne(0) Exception"));
    EXPECT_TRUE(Contains(lines, "Item on index: 0"));
    EXPECT_EQ(Keys("first"), (std::vector<std::string>{"k1"}));
}

/// The report to send to support is for faults of the program: rejected
/// rows and refused tables are results the run shows, and the report holds
/// only the errors of the run that hit the fault.
TEST_F(ConvertSessionExecutorTest, OnlyAFaultOfTheProgramAsksForAReportWithTheRunsOwnErrors) {
    TMemoryLogAppender errorLog(LogLevel::Error, 64 * 1024);
    TLog::GetLogger().AddAppender(&errorLog);
    TExceptionStat::SetErrorLog(&errorLog);
    std::vector<std::string> reports;
    TExceptionReport::SetHandler([&](const std::string& message) { reports.push_back(message); });
    TLog::GetLogger().Error("Login failed for user 'sa'.");

    NumberedTable("items", 5);
    Reject(2, 3);
    NumberedTable("refused", 2).FailOpen = true;
    test::FakeTable& broken = NumberedTable("broken", 2);
    auto session = ManyTablesSession("TableSetToMongoCollectionSet", {"items", "refused"});
    Run(*session);
    EXPECT_TRUE(reports.empty()) << reports.front();

    broken.FaultOnOpen = true;
    auto faulty = ManyTablesSession("TableSetToMongoCollectionSet", {"items", "broken"});
    Run(*faulty);
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].rfind("Convert Has Exception.\n", 0), 0U) << reports[0];
    EXPECT_NE(reports[0].find("_M_range_check"), std::string::npos) << reports[0];
    EXPECT_EQ(reports[0].find("Login failed"), std::string::npos) << reports[0];
    EXPECT_EQ(reports[0].find("Cannot open refused"), std::string::npos) << "an earlier run's line: " << reports[0];

    TExceptionReport::SetHandler(nullptr);
    TExceptionStat::SetErrorLog(nullptr);
    TLog::GetLogger().RemoveAppender(&errorLog);
}

}  // namespace
}  // namespace stilbrook
