#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GridDataConverter.h"
#include "engine/ItemCounts.h"
#include "engine/ItemReport.h"
#include "engine/RunSummary.h"
#include "engine/SessionExecutor.h"

namespace stilbrook {

class TBatchOutputer;
class TConvertItem;
class TConvertOutputer;
class TDataWriter;

/// Runs the items of a conversion in order through the row loop and reports
/// each item's result and a summary of the run.
class TConvertSessionExecutor : public TSessionExecutor {
public:
    TConvertSessionExecutor();
    ~TConvertSessionExecutor() override;

    /// A run other than the current one gets an item of its own.
    void SetConvertRun(TConvertRun* run) override;
    bool Execute() override;
    void Stop() override;
    /// The item loop.
    virtual void Convert();

    /// The outputer must be a convert outputer: it is bound to the run status.
    void SetConvertOutputer(TConvertOutputer* outputer);
    /// Shows each item's result (many-item runs on the execute page; not owned).
    void SetBatchOutputer(TBatchOutputer* batchOutputer) { batchOutputer_ = batchOutputer; }
    /// After each item that emptied its target, count the target and compare
    /// with the rows written into it.
    void SetCountTargets(bool countTargets) { countTargets_ = countTargets; }
    /// Called after every row (the graphical run lets window events through).
    void SetPump(std::function<void()> pump) { pump_ = std::move(pump); }
    /// Asked before each item and after every row; a reason it gives (such as
    /// "SIGTERM") stops the run as `Stop` does, and the run ends with
    /// "Stopped by <reason> after R rows read, W written, B rejected".
    void SetStopSource(std::function<std::string()> source) { stopSource_ = std::move(source); }
    /// Runs the items `source` hands out (an index, -1 when none is left)
    /// instead of every item in order, beside other executors that take
    /// theirs from the same source: each item's lines are written in one
    /// piece when it ends (TLogBlock), and the run's closing lines are left
    /// to whoever gathers the executors' `Summary`.
    void SetItemSource(std::function<int()> source) { itemSource_ = std::move(source); }
    /// How the last run ended, as its closing lines say it.
    TRunSummary Summary() const;
    /// Why the last run was stopped by its stop source; empty when it was not.
    const std::string& StopReason() const { return stopReason_; }

    bool Stopped() const { return stopped_; }
    /// Whether the last run ended early by `Stop` or its stop source.
    bool LastRunStopped() const { return lastRunStopped_; }
    int ItemCount() const { return itemCount_; }
    /// Rows converted over all items of the last run.
    std::int64_t TotalRecords() const { return totalRecords_; }
    TGridDataConverter& Converter() { return converter_; }
    /// Names of the items that succeeded in the last run.
    const std::vector<std::string>& SucceededItems() const { return succeeded_; }
    /// Names of the items that failed or converted only partly, in that order.
    const std::vector<std::string>& FailedItems() const { return failed_; }
    /// How many items of the last run failed outright (not just partly),
    /// those whose counts did not add up included.
    int ItemsFailed() const { return itemsFailed_; }
    /// Names of the items whose rows read did not add up to the rows written
    /// and rejected.
    const std::vector<std::string>& UnverifiedItems() const { return unverified_; }
    /// How each item of the last run went, in the order they ran.
    const std::vector<TItemReport>& ItemReports() const { return itemReports_; }

private:
    void Report(const std::string& text);
    /// A line that proves, or fails to prove, the current item.
    void ReportCheck(const std::string& text);
    void BeginItemReport();
    /// Closes the current item's report with its counts and `status`.
    void EndItemReport(const std::string& status);
    void ReportFailure(const std::exception& error, const std::string& place);
    void PassItemStatus(const std::string& status);
    bool ConfigItem(int index, std::string& itemName);
    void ConvertItem(int index, const std::string& itemName);
    /// The index of the item after `last` (-1 before the first); -1 at the
    /// end.
    int NextItem(int last);
    /// The writer of the item configured last; null before the first.
    TDataWriter* Writer();
    /// Whether every item of the run fills one collection.
    bool OneTargetRun() const;
    /// Settles the item's target after its last item; false (the failure
    /// reported) when the target refused.
    bool SettleTarget();
    void EndWriterRun();
    /// After every row: lets the pump run, and a stop from anywhere reach
    /// the row loop, which forgets requests made before its item started.
    void AfterRow();
    void PollStopSource();
    void AddRunCounts();
    /// Logs the item's counts; false (and the item failed) when they do not
    /// add up.
    bool Verify(const std::string& itemName);
    /// The item's work after it verified (a merge's deletes and mark);
    /// false, with the item failed, when that work fails.
    /// The rows of the tables embedded in the item's documents, each
    /// accounted for; false marks the item not verified.
    bool AccountEmbedded(const std::string& itemName);
    bool Complete(const std::string& itemName);
    /// The target compared with the source, when the plan asks for it;
    /// false, with the item unverified, when they differ or cannot be
    /// compared for a failure.
    bool CheckContent(const std::string& itemName);
    /// What the item keeps for the next run once its target has proved.
    bool Record(const std::string& itemName);
    /// The target's own count against the rows written since it was emptied.
    bool VerifyTargetCount(const std::string& itemName);
    void MarkUnverified(const std::string& itemName, const std::string& line);
    void DumpSessionForDiagnosis();
    /// Keeps the first failure that is not one this system raises on
    /// purpose: a fault of the program, worth a report.
    void NoteIfFault(const std::exception& error);

    bool stopped_ = false;
    bool lastRunStopped_ = false;
    int itemCount_ = 0;
    int reached_ = 0;
    std::function<int()> itemSource_;
    std::int64_t totalRecords_ = 0;
    /// The item the run configures; made anew when another run is set.
    std::unique_ptr<TConvertItem> item_;
    TGridDataConverter converter_;
    TConvertOutputer* convertOutputer_ = nullptr;
    TBatchOutputer* batchOutputer_ = nullptr;
    std::vector<std::string> failed_;
    std::vector<std::string> succeeded_;
    std::vector<std::string> unverified_;
    int itemsFailed_ = 0;
    bool countTargets_ = false;
    /// An item into the target not settled yet failed, stopped or did not
    /// verify.
    bool targetFailed_ = false;
    std::function<void()> pump_;
    std::function<std::string()> stopSource_;
    std::string stopReason_;
    /// The rows of every item of the run so far.
    TItemCounts runCounts_;
    /// Where the error log stood when the run started: its report shows
    /// only the errors logged after.
    std::uint64_t errorMark_ = 0;
    std::string programFault_;
    std::vector<TItemReport> itemReports_;
    /// The item running now, reported when it ends.
    TItemReport current_;
    std::chrono::steady_clock::time_point itemStarted_;
};

}  // namespace stilbrook
