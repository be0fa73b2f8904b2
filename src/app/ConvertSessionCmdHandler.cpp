#include "app/ConvertSessionCmdHandler.h"

#include "app/StopSignals.h"
#include "engine/ConvertSessionExecutor.h"
#include "engine/LogConvertOutputer.h"
#include "session/ConvertGlobalStore.h"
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

TRunStatus TConvertSessionCmdHandler::Execute(const std::string& sessionFile,
                                              const std::string& logFile) {
    std::unique_ptr<TConvertSession> session = factory_.LoadSession(sessionFile);
    session->ReadEverything = ReadEverything;
    session->Preview = Preview;
    session->VerifyContent = VerifyContent;
    session->Partition = {PartitionIndex, PartitionCount, Job};
    std::unique_ptr<TConvertOutputer> outputer = factory_.NewLogOutputer(sessionFile, logFile);
    outputer->SetLogAppender(logAppender_);
    if (auto* logOutputer = dynamic_cast<TLogConvertOutputer*>(outputer.get())) {
        logOutputer->SetStandardOutputFallback(true);
    }
    std::unique_ptr<TSessionExecutor> executor = factory_.NewExecutor();
    auto& convertExecutor = dynamic_cast<TConvertSessionExecutor&>(*executor);
    convertExecutor.SetConvertRun(session.get());
    convertExecutor.SetConvertOutputer(outputer.get());
    convertExecutor.Flag = true;
    convertExecutor.SetCountTargets(CountTargets && Preview == 0);
    convertExecutor.SetStopSource([] {
        int signal = TStopSignals::Received();
        return signal == 0 ? std::string() : TStopSignals::Name(signal);
    });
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
    executor.reset();
    outputer.reset();
    session.reset();
    return status;
}

}  // namespace stilbrook
