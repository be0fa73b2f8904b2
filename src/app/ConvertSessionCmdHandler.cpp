#include "app/ConvertSessionCmdHandler.h"

#include <algorithm>
#include <thread>

#include "app/StopSignals.h"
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
    if (workers > 1 && Preview == 0) return ExecuteSideBySide(std::move(session), sessionFile, logFile, workers);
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

TRunStatus TConvertSessionCmdHandler::ExecuteSideBySide(std::unique_ptr<TConvertSession> first,
                                                        const std::string& sessionFile, const std::string& logFile,
                                                        int workers) {
    TItemDispenser dispenser(first->ItemTargets(), workers);
    int count = std::max(1, std::min(workers, static_cast<int>(dispenser.Groups())));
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
    TRunLog::Info("Loading " + std::to_string(items) + " " + noun + ", " + std::to_string(count) +
                  " at a time (workers=" + std::to_string(workers) + "); each one's report follows when it ends");
    std::vector<char> completed(crew.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < crew.size(); ++w) {
        auto& executor = dynamic_cast<TConvertSessionExecutor&>(*crew[w].Executor);
        executor.SetItemSource([&dispenser, w] { return dispenser.Next(static_cast<int>(w)); });
        threads.emplace_back([&completed, &executor, w] { completed[w] = executor.Execute() ? 1 : 0; });
    }
    for (auto& thread : threads) thread.join();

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
    summary.Write([&report](const std::string& line) { report.Output(line); }, noun);
    StopReason = summary.StopReason;
    if (!allCompleted || itemsFailed > 0 || !StopReason.empty()) return TRunStatus::Failed;
    return summary.Failed.empty() ? TRunStatus::Success : TRunStatus::Partly;
}

}  // namespace stilbrook
