#include "app/ConvertSessionCmdHandler.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "app/StagedRanges.h"
#include "app/StopSignals.h"
#include "base/ConfigSettings.h"
#include "engine/ConvertSessionExecutor.h"
#include "engine/ItemDispenser.h"
#include "engine/LogConvertOutputer.h"
#include "engine/RunSummary.h"
#include "log/RunLog.h"
#include "session/ConvertGlobalStore.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertSession.h"
#include "session/ConvertSessionObjectFactory.h"

namespace stilbrook {

namespace {

TRunStatus StatusOf(bool completed, const TConvertSessionExecutor& executor) {
    // A run a signal stopped did not do its job, whatever its items did.
    if (!completed || executor.ItemsFailed() > 0 || !executor.StopReason().empty()) return TRunStatus::Failed;
    return executor.FailedItems().empty() ? TRunStatus::Success : TRunStatus::Partly;
}

}  // namespace

TConvertSessionCmdHandler::TWorker TConvertSessionCmdHandler::MakeWorker(TConvertSessionObjectFactory& factory,
                                                                         std::unique_ptr<TConvertSession> session,
                                                                         const std::string& sessionFile,
                                                                         const std::string& logFile) {
    TWorker worker;
    worker.Session = std::move(session);
    worker.Session->ReadEverything = ReadEverything;
    worker.Session->Preview = Preview;
    worker.Session->VerifyContent = VerifyContent;
    worker.Session->Resume = Resume;
    worker.Session->Partition = {PartitionIndex, PartitionCount, Job};
    worker.Outputer = factory.NewLogOutputer(sessionFile, logFile);
    worker.Outputer->SetLogAppender(logAppender_);
    if (auto* logOutputer = dynamic_cast<TLogConvertOutputer*>(worker.Outputer.get())) {
        logOutputer->SetStandardOutputFallback(true);
    }
    worker.Executor = factory.NewExecutor();
    auto& executor = dynamic_cast<TConvertSessionExecutor&>(*worker.Executor);
    executor.SetConvertRun(worker.Session.get());
    executor.SetConvertOutputer(worker.Outputer.get());
    executor.Flag = true;
    executor.SetCountTargets(CountTargets && Preview == 0);
    executor.SetStopSource([] {
        int signal = TStopSignals::Received();
        return signal == 0 ? std::string() : TStopSignals::Name(signal);
    });
    return worker;
}

TRunStatus TConvertSessionCmdHandler::Execute(const std::string& sessionFile, const std::string& logFile) {
    std::unique_ptr<TConvertSession> session = factory_.LoadSession(sessionFile);
    int workers = Workers > 0 ? Workers : session->Misc().Workers;
    bool split = Partitions > 1 || session->Misc().Partitions > 1;
    if ((workers > 1 || split) && Preview == 0) {
        return ExecuteSideBySide(std::move(session), sessionFile, logFile, workers);
    }
    TWorker worker = MakeWorker(factory_, std::move(session), sessionFile, logFile);
    auto& convertExecutor = dynamic_cast<TConvertSessionExecutor&>(*worker.Executor);
    // No call after every row where nothing is shown (cron, a pipe).
    if (Progress != nullptr && Progress->Shows()) {
        TGridDataConverter& converter = convertExecutor.Converter();
        convertExecutor.SetPump([this, &converter] {
            Progress->Update(converter.Status().SourceText, converter.RowsThisRun, converter.Status().TotalRows);
        });
    }
    bool completed = convertExecutor.Execute();
    if (Progress != nullptr) Progress->Clear();
    TRunStatus status = StatusOf(completed, convertExecutor);
    ItemReports = convertExecutor.ItemReports();
    StopReason = convertExecutor.StopReason();
    return status;
}

std::vector<TConvertSessionCmdHandler::TUnit> TConvertSessionCmdHandler::PlanUnits(TConvertSession& session,
                                                                                  std::vector<std::string>& groups) {
    std::vector<std::string> targets = session.ItemTargets();
    // The command line's count splits only large tables; the session's own
    // splits every one of its tables.
    int ranges = Partitions > 1 ? Partitions : session.Misc().Partitions;
    std::int64_t minRows = Partitions > 1 ? TConfigSettings::Current().PartitionMinRows : 0;
    std::vector<TUnit> units;
    for (int i = 0; i < static_cast<int>(targets.size()); ++i) {
        std::vector<std::string> bounds;
        if (ranges > 1) {
            try {
                bounds = session.DrawRanges(i, ranges, minRows);
            } catch (const std::exception& error) {
                TRunLog::Warn(std::string(error.what()) + " It is read by one reader.");
            }
        }
        if (bounds.empty()) {
            units.push_back({i, 0, ranges, {}, false, {}, {}});
            groups.push_back(targets[i]);
            continue;
        }
        bool replaces = session.GetLoadType() == "Replace";
        for (int k = 1; k <= ranges; ++k) {
            units.push_back({i, k, ranges, bounds, replaces, {}, {}});
            groups.push_back("\x1F" + std::to_string(i) + "/" + std::to_string(k));
        }
    }
    return units;
}

TRunStatus TConvertSessionCmdHandler::ExecuteSideBySide(std::unique_ptr<TConvertSession> first,
                                                        const std::string& sessionFile, const std::string& logFile,
                                                        int workers) {
    std::vector<std::string> groups;
    std::vector<TUnit> units = PlanUnits(*first, groups);
    TItemDispenser dispenser(groups, std::max(workers, units.empty() ? 1 : units.front().Ranges));
    int wanted = std::max(workers, Partitions > 1 ? Partitions : first->Misc().Partitions);
    int count = std::max(1, std::min(wanted, static_cast<int>(dispenser.Groups())));
    std::string noun = first->ItemNoun();
    int items = first->GetItemCount();
    std::vector<TWorker> crew;
    crew.push_back(MakeWorker(factory_, std::move(first), sessionFile, logFile));
    for (int w = 1; w < count; ++w) {
        TConvertSessionObjectFactory& factory = NewWorker();
        crew.push_back(MakeWorker(factory, factory.LoadSession(sessionFile), sessionFile, logFile));
    }
    TConvertOutputer& report = *crew.front().Outputer;
    report.Output("Start Convert");
    TRunLog::Info("Loading " + (items > 1 ? std::to_string(items) + " " + noun + " " : std::string()) + "in " +
                  std::to_string(units.size()) + " parts, " + std::to_string(count) +
                  " at a time; each part's report follows when it ends");
    std::vector<std::unique_ptr<TStagedRanges>> staged = StageReplaces(units, sessionFile);
    std::vector<char> completed(crew.size(), 0);
    std::atomic<int> finished = 0;
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < crew.size(); ++w) {
        auto& executor = dynamic_cast<TConvertSessionExecutor&>(*crew[w].Executor);
        TConvertSession& session = *crew[w].Session;
        executor.SetItemSource([&dispenser, &units, &session, w, this] {
            int next = dispenser.Next(static_cast<int>(w));
            if (next < 0) return -1;
            const TUnit& unit = units[static_cast<std::size_t>(next)];
            session.Partition = unit.Range == 0
                                    ? TConvertSession::TPartition{PartitionIndex, PartitionCount, Job, {}, {}, {}}
                                    : TConvertSession::TPartition{unit.Range,   unit.Ranges,   "",
                                                                  unit.Bounds,  unit.Staging,  unit.StagingFailure};
            return unit.Item;
        });
        threads.emplace_back([&completed, &finished, &executor, w] {
            completed[w] = executor.Execute() ? 1 : 0;
            ++finished;
        });
    }
    AwaitCrew(threads, finished, staged);
    return Gather(crew, completed, units, staged, items, noun);
}

std::vector<std::unique_ptr<TStagedRanges>> TConvertSessionCmdHandler::StageReplaces(std::vector<TUnit>& units,
                                                                                     const std::string& sessionFile) {
    std::vector<std::unique_ptr<TStagedRanges>> staged;
    for (auto& unit : units) {
        if (!unit.Replaces || unit.Range != 1) continue;
        std::string name;
        std::string failure;
        try {
            TConvertSessionObjectFactory& factory = NewWorker();
            auto ranges = std::make_unique<TStagedRanges>(factory.LoadSession(sessionFile), unit.Item);
            name = ranges->Start();
            staged.push_back(std::move(ranges));
        } catch (const std::exception& error) {
            failure = error.what();
        }
        for (auto& range : units) {
            if (range.Item != unit.Item || range.Range == 0) continue;
            range.Staging = name;
            range.StagingFailure = failure;
        }
    }
    return staged;
}

void TConvertSessionCmdHandler::AwaitCrew(std::vector<std::thread>& threads, const std::atomic<int>& finished,
                                          std::vector<std::unique_ptr<TStagedRanges>>& staged) {
    while (!staged.empty() && finished < static_cast<int>(threads.size())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (auto& ranges : staged) {
            try {
                ranges->KeepClaim();
            } catch (const std::exception& error) {
                TRunLog::Warn("The claim of " + ranges->Collection() + " was not renewed: " + error.what());
            }
        }
    }
    for (auto& thread : threads) thread.join();
}

bool TConvertSessionCmdHandler::SettleReplaces(std::vector<std::unique_ptr<TStagedRanges>>& staged,
                                               const std::vector<TUnit>& units, TConvertOutputer& report,
                                               TRunSummary& summary) const {
    bool allInPlace = true;
    for (auto& ranges : staged) {
        int expected = 0;
        for (const auto& unit : units) expected += unit.Item == ranges->Item() && unit.Range > 0 ? 1 : 0;
        int ended = 0;
        bool verified = summary.StopReason.empty();
        std::int64_t written = 0;
        std::string source;
        for (const auto& item : ItemReports) {
            if (item.LoadType != "Replace" || item.Target != ranges->Collection()) continue;
            ++ended;
            verified = verified && item.Status != "failed" && item.Counts.Balanced();
            written += item.Counts.Written;
            source = item.Source;
        }
        bool inPlace = false;
        try {
            inPlace = ranges->Settle(verified && ended == expected, written,
                                     [&report](const std::string& line) { report.Output(line); });
        } catch (const std::exception& error) {
            report.Output(error.what());
        }
        std::string name = source.empty() ? ranges->Collection() : source;
        ranges.reset();
        if (inPlace) continue;
        allInPlace = false;
        if (std::find(summary.Failed.begin(), summary.Failed.end(), name) == summary.Failed.end()) {
            summary.Failed.push_back(name);
        }
    }
    return allInPlace;
}

TRunStatus TConvertSessionCmdHandler::Gather(std::vector<TWorker>& crew, const std::vector<char>& completed,
                                             const std::vector<TUnit>& units,
                                             std::vector<std::unique_ptr<TStagedRanges>>& staged, int items,
                                             const std::string& noun) {
    TRunSummary summary;
    summary.ItemCount = items;
    bool allCompleted = true;
    int itemsFailed = 0;
    ItemReports.clear();
    for (std::size_t w = 0; w < crew.size(); ++w) {
        auto& executor = dynamic_cast<TConvertSessionExecutor&>(*crew[w].Executor);
        summary.Add(executor.Summary());
        allCompleted = allCompleted && completed[w] != 0;
        itemsFailed += executor.ItemsFailed();
        const auto& reports = executor.ItemReports();
        ItemReports.insert(ItemReports.end(), reports.begin(), reports.end());
    }
    TConvertOutputer& report = *crew.front().Outputer;
    ReportSplitItems(units, report, summary);
    bool inPlace = SettleReplaces(staged, units, report, summary);
    summary.Write([&report](const std::string& line) { report.Output(line); }, noun);
    StopReason = summary.StopReason;
    if (!allCompleted || itemsFailed > 0 || !StopReason.empty() || !inPlace) return TRunStatus::Failed;
    return summary.Failed.empty() ? TRunStatus::Success : TRunStatus::Partly;
}

void TConvertSessionCmdHandler::ReportSplitItems(const std::vector<TUnit>& units, TConvertOutputer& report,
                                                 TRunSummary& summary) const {
    std::map<std::pair<std::string, std::string>, std::pair<TItemCounts, int>> split;
    std::set<int> splitItems;
    for (const auto& unit : units) {
        if (unit.Range > 0) splitItems.insert(unit.Item);
    }
    if (splitItems.empty()) return;
    for (const auto& item : ItemReports) {
        if (item.LoadType.empty()) continue;
        auto& [counts, parts] = split[{item.Source, item.Target}];
        counts.Read += item.Counts.Read;
        counts.Written += item.Counts.Written;
        counts.Rejected += item.Counts.Rejected;
        counts.Skipped += item.Counts.Skipped;
        ++parts;
    }
    for (const auto& [names, total] : split) {
        if (total.second < 2) continue;
        report.Output("Verified: " + names.first + " into " + names.second + " in " + std::to_string(total.second) +
                      " ranges, " + total.first.Text() + (total.first.Balanced() ? "" : " (NOT VERIFIED)"));
        // The run's summary counts a table once, however many ranges it took.
        summary.Reached -= total.second - 1;
    }
    auto unique = [](std::vector<std::string>& names) {
        std::vector<std::string> once;
        for (const auto& name : names) {
            if (std::find(once.begin(), once.end(), name) == once.end()) once.push_back(name);
        }
        names = std::move(once);
    };
    unique(summary.Failed);
    unique(summary.Unverified);
}

}  // namespace stilbrook
