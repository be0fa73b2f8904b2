#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CmdLineProcessor.h"
#include "app/TerminalProgress.h"
#include "engine/ConvertOutputer.h"
#include "engine/ItemReport.h"
#include "engine/SessionExecutor.h"
#include "session/ConvertSession.h"

namespace stilbrook {

class TConvertSessionObjectFactory;
class TLogAppender;
class TStagedRanges;
struct TRunSummary;

/// Loads a session file and runs it with a log outputer.
class TConvertSessionCmdHandler {
public:
    /// The report goes to `logAppender` when given (the run's own log), so
    /// that it shares the log's destination and its handling of failures.
    explicit TConvertSessionCmdHandler(TConvertSessionObjectFactory& factory,
                                       TLogAppender* logAppender = nullptr)
        : factory_(factory), logAppender_(logAppender) {}

    /// Runs the session, reporting to the log appender when given, else to
    /// `logFile` (standard output when empty).
    TRunStatus Execute(const std::string& sessionFile, const std::string& logFile);

    /// Count each emptied collection after its item (verify=count).
    bool CountTargets = false;
    /// "verify=content": each collection is compared with its source.
    bool VerifyContent = false;
    /// "resume=1": merges go on from the checkpoints of a run that stopped.
    bool Resume = false;
    /// "full=1": incremental items read every row this time.
    bool ReadEverything = false;
    /// "partition=K/N" with "job=": this process loads range K of N.
    int PartitionIndex = 0;
    int PartitionCount = 0;
    std::string Job;
    /// "preview=N": the first N rows of each item are shown, nothing written.
    std::int64_t Preview = 0;
    /// Items loaded side by side ("workers=N"); 0 takes the session's own
    /// "Workers", 1 loads them one after another.
    int Workers = 0;
    /// "partitions=N": every table of at least "PartitionMinRows" rows is
    /// split into N ranges of its key, loaded side by side; 0 takes the
    /// session's own "Partitions" (which splits every table).
    int Partitions = 0;
    /// The session object factory of one more worker, over servers of its
    /// own, logged on as the run's first ones; raises when it cannot be.
    std::function<TConvertSessionObjectFactory&()> NewWorker;
    /// Where the run shows its progress; none when null (not owned).
    TTerminalProgress* Progress = nullptr;
    /// How each item of the last run went, and what stopped it.
    std::vector<TItemReport> ItemReports;
    std::string StopReason;

private:
    /// One worker's session, its report and its executor.
    struct TWorker {
        std::unique_ptr<TConvertSession> Session;
        std::unique_ptr<TConvertOutputer> Outputer;
        std::unique_ptr<TSessionExecutor> Executor;
        TWorker() = default;
        TWorker(TWorker&&) = default;
        TWorker& operator=(TWorker&&) = default;
        /// The executor first: it uses the session and the outputer.
        ~TWorker() {
            Executor.reset();
            Outputer.reset();
            Session.reset();
        }
    };

    /// A part of the run one worker loads: an item, or one range of it.
    struct TUnit {
        int Item = 0;
        /// From 1; 0 for the whole item.
        int Range = 0;
        int Ranges = 1;
        std::vector<std::string> Bounds;
        /// A range of a "Replace": it fills the collection `Staging` names
        /// (or fails with `StagingFailure`), which the run puts in place.
        bool Replaces = false;
        std::string Staging;
        std::string StagingFailure;
    };

    /// The run's parts, and in `groups` what each fills: the parts of one
    /// collection go to one worker, but for the ranges of a split item.
    std::vector<TUnit> PlanUnits(TConvertSession& session, std::vector<std::string>& groups);
    TRunStatus Gather(std::vector<TWorker>& crew, const std::vector<char>& completed, const std::vector<TUnit>& units,
                      std::vector<std::unique_ptr<TStagedRanges>>& staged, int items, const std::string& noun);
    /// For each item whose ranges replace its collection: the one staging
    /// collection they fill, made before any range starts.
    std::vector<std::unique_ptr<TStagedRanges>> StageReplaces(std::vector<TUnit>& units,
                                                              const std::string& sessionFile);
    /// Puts each staged collection in place, or leaves its collection as it
    /// was, by how its ranges went; false when one was not put in place.
    bool SettleReplaces(std::vector<std::unique_ptr<TStagedRanges>>& staged, const std::vector<TUnit>& units,
                        TConvertOutputer& report, TRunSummary& summary) const;
    /// Waits for the workers' threads, keeping the staged collections'
    /// claims meanwhile.
    static void AwaitCrew(std::vector<std::thread>& threads, const std::atomic<int>& finished,
                          std::vector<std::unique_ptr<TStagedRanges>>& staged);
    /// For each item loaded in ranges, the sum of its ranges' counts; its
    /// ranges count once in the run's summary.
    void ReportSplitItems(const std::vector<TUnit>& units, TConvertOutputer& report, TRunSummary& summary) const;
    TWorker MakeWorker(TConvertSessionObjectFactory& factory, std::unique_ptr<TConvertSession> session,
                       const std::string& sessionFile, const std::string& logFile);
    /// The items handed out to `workers` workers (fewer when there are fewer
    /// collections), each on a thread of its own; the report closes with the
    /// lines of the whole run.
    TRunStatus ExecuteSideBySide(std::unique_ptr<TConvertSession> first, const std::string& sessionFile,
                                 const std::string& logFile, int workers);

    TConvertSessionObjectFactory& factory_;
    TLogAppender* logAppender_;
};

}  // namespace stilbrook
