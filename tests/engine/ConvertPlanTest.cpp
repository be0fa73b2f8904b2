#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/ConvertPlan.h"
#include "engine/ConvertRun.h"
#include "engine/ConvertSessionExecutor.h"
#include "engine/ConvertStatus.h"
#include "engine/DataReader.h"
#include "engine/DataWriter.h"
#include "engine/ItemSource.h"
#include "engine/ItemTarget.h"
#include "platform/Exceptions.h"
#include "support/IsolatedUserDirs.h"

namespace stilbrook {
namespace {

using Rows = std::vector<std::vector<std::string>>;

/// Rows held in memory with the columns "key" and "value".
class MemoryReader : public TDataReader {
public:
    MemoryReader(std::string name, Rows rows, std::string badFileFolder)
        : name_(std::move(name)), rows_(std::move(rows)), badFileFolder_(std::move(badFileFolder)) {}

    void Open() override { SetRecordIndex(1); }
    void Close() override {}
    void GotoIndex(std::int64_t index) override { SetRecordIndex(index); }
    bool HasNext() override { return GetRecordIndex() <= GetTotalRows(); }
    void Next() override { SetRecordIndex(GetRecordIndex() + 1); }
    std::string GetColumnName(int index) const override { return index == 0 ? "key" : "value"; }
    std::string_view GetValue(int index) override {
        return rows_.at(static_cast<std::size_t>(GetRecordIndex() - 1)).at(static_cast<std::size_t>(index));
    }
    std::int64_t GetTotalRows() const override { return static_cast<std::int64_t>(rows_.size()); }
    int GetColumnCount() const override { return 2; }
    std::string GetDescription() const override { return "From Memory: " + name_; }
    std::string GetBadFileName() const override { return badFileFolder_ + "/" + name_ + "_bad.csv"; }

private:
    std::string name_;
    Rows rows_;
    std::string badFileFolder_;
};

/// Stores rows in memory, refusing those whose key is listed, and notes in
/// `journal` what the run told it.
class MemoryWriter : public TDataWriter {
public:
    explicit MemoryWriter(std::vector<std::string>& journal) : journal_(journal) {}

    std::vector<std::string> RefusedKeys;
    Rows Stored;

    std::vector<std::string> FieldNames() const override { return {"key", "value"}; }
    void BeginRun() override { journal_.push_back("BeginRun"); }
    void BeforeWork() override { journal_.push_back("BeforeWork"); }
    void AfterWork() override { journal_.push_back("AfterWork"); }
    void FailTarget() override { journal_.push_back("FailTarget"); }
    void SettleTarget() override { journal_.push_back("SettleTarget"); }
    void EndRun() override { journal_.push_back("EndRun"); }
    void BeginRecord() override { row_.assign(2, ""); }
    void SetValue(int index, std::string_view value) override { row_.at(static_cast<std::size_t>(index)) = value; }
    void Write() override {
        if (std::find(RefusedKeys.begin(), RefusedKeys.end(), row_[0]) != RefusedKeys.end()) {
            throw EStilbrook("refused " + row_[0]);
        }
        Stored.push_back(row_);
    }
    std::int64_t GetWrittenCount() const override { return static_cast<std::int64_t>(Stored.size()); }

private:
    std::vector<std::string>& journal_;
    std::vector<std::string> row_;
};

class MemorySource : public TItemSource {
public:
    explicit MemorySource(MemoryReader reader) : reader_(std::move(reader)) {}
    void PrepareConvert() override {}
    TDataReader& DataReader() override { return reader_; }
    std::string GetDescription() const override { return reader_.GetDescription(); }
    std::size_t SelectedColumnCount() const override { return 2; }
    std::size_t OriginColumnCount() const override { return 2; }

private:
    MemoryReader reader_;
};

/// A target whose fields follow each item's columns, noting in `journal`
/// when the engine prepares it and refreshes its fields.
class MemoryTarget : public TItemTarget {
public:
    explicit MemoryTarget(std::vector<std::string>& journal) : journal_(journal), writer_(journal) {}
    void PrepareConvert() override { journal_.push_back("prepare target"); }
    TDataWriter& DataWriter() const override { return writer_; }
    bool CanMapFields() const override { return true; }
    void RefreshAfterFirstItem() override { journal_.push_back("refresh fields"); }
    std::string GetDescription() const override { return "To Memory"; }
    MemoryWriter& Writer() { return writer_; }

private:
    std::vector<std::string>& journal_;
    mutable MemoryWriter writer_;
};

/// A run of in-memory sources into one in-memory target, each item's plan
/// taking the run's row window, error allowance and one-target choice.
class MemoryRun : public TConvertRun {
public:
    std::vector<MemorySource> Sources;
    MemoryTarget* Target = nullptr;
    TRowWindow Rows;
    std::int64_t ErrorsToAllow = TConvertPlan::kDefaultErrorsToAllow;
    bool OneTarget = false;
    std::vector<std::string> Succeeded;

    int GetItemCount() const override { return static_cast<int>(Sources.size()); }
    void ConfigItem(int index, TConvertPlan& plan) override {
        current_ = index;
        plan.Source = &Sources.at(static_cast<std::size_t>(index));
        plan.Target = Target;
        plan.Rows = Rows;
        plan.ErrorsToAllow = ErrorsToAllow;
        plan.OneTargetRun = OneTarget;
        plan.FirstItem = OneTarget && index == 0;
        plan.LastItem = OneTarget && index == GetItemCount() - 1;
    }
    bool CanConvertCurrentItem() const override { return true; }
    void AfterConvertOne(int index) override {}
    std::string GetSourceItemName() const override { return "item" + std::to_string(current_); }
    std::string GetDestItemName() const override { return "memory"; }
    void SetSucceededItems(const std::vector<std::string>& items) override { Succeeded = items; }
    std::string ItemNoun() const override { return "items"; }
    std::string DiagnosisFileExtension() const override { return "txt"; }
    void SaveForDiagnosis(const std::string& path) override {}

private:
    int current_ = -1;
};

Rows Numbered(int count) {
    Rows rows;
    for (int r = 1; r <= count; ++r) rows.push_back({"k" + std::to_string(r), "v" + std::to_string(r)});
    return rows;
}

/// The engine runs plain plans: no session, only its own contracts.
class ConvertPlanTest : public ::testing::Test {
protected:
    MemorySource Source(const std::string& name, int rows) {
        return MemorySource(MemoryReader(name, Numbered(rows), dirs_.Home()));
    }

    std::vector<std::string> StoredKeys() {
        std::vector<std::string> keys;
        for (const auto& row : target_.Writer().Stored) keys.push_back(row[0]);
        return keys;
    }

    bool Execute() {
        run_.Target = &target_;
        executor_.SetConvertRun(&run_);
        return executor_.Execute();
    }

    test::IsolatedUserDirs dirs_;
    std::vector<std::string> journal_;
    MemoryTarget target_{journal_};
    MemoryRun run_;
    TConvertSessionExecutor executor_;
};

TEST_F(ConvertPlanTest, OneTargetRunStartsTheWriterOnceAndSettlesAfterTheLastItem) {
    struct Case {
        bool oneTarget;
        std::vector<std::string> journal;
    };
    const Case cases[] = {
        {true,
         {"prepare target", "BeginRun", "BeforeWork", "refresh fields", "refresh fields", "AfterWork", "SettleTarget",
          "EndRun"}},
        {false,
         {"prepare target", "BeginRun", "BeforeWork", "AfterWork", "SettleTarget", "prepare target", "BeforeWork",
          "AfterWork", "SettleTarget", "prepare target", "BeforeWork", "AfterWork", "SettleTarget", "EndRun"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oneTarget ? "one target" : "a target per item");
        journal_.clear();
        target_.Writer().Stored.clear();
        run_.Sources = {Source("first", 2), Source("second", 1), Source("third", 3)};
        run_.OneTarget = c.oneTarget;
        EXPECT_TRUE(Execute());
        EXPECT_EQ(journal_, c.journal);
        EXPECT_EQ(StoredKeys(), (std::vector<std::string>{"k1", "k2", "k1", "k1", "k2", "k3"}));
        EXPECT_EQ(executor_.TotalRecords(), 6);
        EXPECT_EQ(run_.Succeeded, (std::vector<std::string>{"item0", "item1", "item2"}));
    }
}

TEST_F(ConvertPlanTest, ThePlanChoosesTheRowsAndTheErrorsAllowed) {
    struct Case {
        const char* name;
        TRowWindow rows;
        std::int64_t errorsToAllow;
        std::vector<std::string> refused;
        std::vector<std::string> stored;
        std::int64_t errors;
    };
    const Case cases[] = {
        {"every row", {}, 50, {}, {"k1", "k2", "k3", "k4", "k5"}, 0},
        {"a part", {true, 1, 2}, 50, {}, {"k2", "k3"}, 0},
        {"a part to the end", {true, 3, 10}, 50, {}, {"k4", "k5"}, 0},
        {"one error allowed", {}, 1, {"k2", "k4", "k5"}, {"k1", "k3"}, 2},
        {"no limit", {}, 0, {"k2", "k4", "k5"}, {"k1", "k3"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        target_.Writer().Stored.clear();
        target_.Writer().RefusedKeys = c.refused;
        run_.Sources = {Source("items", 5)};
        run_.Rows = c.rows;
        run_.ErrorsToAllow = c.errorsToAllow;
        EXPECT_TRUE(Execute());
        EXPECT_EQ(StoredKeys(), c.stored);
        EXPECT_EQ(executor_.Converter().Status().Errors, c.errors);
    }
}

}  // namespace
}  // namespace stilbrook
