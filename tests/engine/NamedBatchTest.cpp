#include <filesystem>
#include <regex>

#include "EngineFixture.h"
#include "engine/ConvertStatus.h"

namespace stilbrook {
namespace {

using test::EngineFixture;

/// A writer that sends its rows in batches and names each refused row must
/// leave exactly what a writer sending each row on its own leaves: the same
/// documents, rejected rows in the same order, counts and log lines, and the
/// same stop under an error allowance.
struct BatchCase {
    const char* Name;
    int Rows;
    std::vector<std::string> Rejected;  ///< refused when stored
    std::vector<std::string> Untaken;   ///< refused before any writer takes them
    std::vector<int> Unsettable;        ///< rows whose note the writer cannot take
    int ErrorsToAllow;
    std::size_t BatchSize;
    std::int64_t Errors;  ///< what the run row by row counts
};

void PrintTo(const BatchCase& c, std::ostream* out) { *out << c.Name; }

struct Outcome {
    std::vector<std::vector<std::string>> Documents;
    std::string BadFile;
    std::int64_t Errors = 0;
    std::int64_t Converted = 0;
    std::string LimitText;
    std::vector<std::string> Log;
};

class NamedBatchTest : public EngineFixture, public ::testing::WithParamInterface<BatchCase> {
protected:
    Outcome RunWith(std::size_t batchSize, bool answersLater = false) {
        const BatchCase& c = GetParam();
        std::filesystem::remove(File("run.log"));
        std::filesystem::remove(dirs_.File("items_bad.csv"));
        target_.Documents.clear();
        target_.RejectedKeys = c.Rejected;
        target_.UntakenKeys = c.Untaken;
        target_.BatchSize = batchSize;
        target_.NamesRefusedRows = batchSize > 0;
        target_.AnswersLater = answersLater;
        test::FakeTable& table = NumberedTable("items", c.Rows);
        for (int row : c.Unsettable) table.Rows[static_cast<std::size_t>(row - 1)][2] = "unsettable";
        auto session = TableSession("items", "people");
        session->Misc().ErrorsToAllow = c.ErrorsToAllow;
        Run(*session);
        database_.Tables.clear();

        Outcome outcome;
        outcome.Documents = target_.Documents["people"];
        outcome.BadFile = ReadAll(dirs_.File("items_bad.csv"));
        outcome.Errors = executor_.Converter().Status().Errors;
        outcome.Converted = executor_.Converter().Status().Converted;
        outcome.LimitText = executor_.Converter().Status().LimitText;
        for (auto& line : LogLines()) {
            // Durations differ from run to run.
            if (line.find("Elapsed") == std::string::npos) outcome.Log.push_back(line);
        }
        return outcome;
    }
};

TEST_P(NamedBatchTest, LeavesWhatARunRowByRowLeaves) {
    Outcome alone = RunWith(0);
    EXPECT_EQ(alone.Errors, GetParam().Errors);
    EXPECT_FALSE(alone.Documents.empty());
    // Answers settled as each batch is sent, and settled only at the next
    // send, as when batches go in the background.
    for (bool answersLater : {false, true}) {
        SCOPED_TRACE(answersLater ? "answers settled at the next send" : "answers settled at once");
        Outcome batched = RunWith(GetParam().BatchSize, answersLater);
        EXPECT_EQ(batched.Documents, alone.Documents);
        EXPECT_EQ(batched.BadFile, alone.BadFile);
        EXPECT_EQ(batched.Errors, alone.Errors);
        EXPECT_EQ(batched.Converted, alone.Converted);
        EXPECT_EQ(batched.LimitText, alone.LimitText);
        EXPECT_EQ(batched.Log, alone.Log);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamedBatchTest,
    ::testing::Values(
        BatchCase{"RefusedRowsWithoutLimit", 10, {"k3", "k9"}, {}, {}, 0, 4, 2},
        BatchCase{"LimitStopsAfterTheFourthFailure", 10, {"k2", "k3", "k4", "k5", "k6", "k7"}, {}, {}, 3, 4, 4},
        BatchCase{"EveryKindOfFailureInterleaved", 12, {"k3", "k8"}, {"k6"}, {4, 10}, 0, 4, 5},
        BatchCase{"EveryKindOfFailureUnderALimit", 12, {"k3", "k8"}, {"k6"}, {4, 10}, 3, 5, 4},
        BatchCase{"LimitReachedByTheLastRow", 10, {"k10"}, {}, {}, 1, 4, 1},
        BatchCase{"LimitCrossedInsideOneBigBatch", 30, {"k5", "k6", "k20"}, {"k21"}, {22}, 2, 100, 3},
        BatchCase{"BatchLargerThanTheTable", 7, {"k1", "k7"}, {}, {}, 0, 50, 2},
        BatchCase{"FirstRowRefused", 9, {"k1"}, {}, {}, 5, 3, 1}),
    [](const ::testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace stilbrook
