#include "wizard/ConvertSessionExecuteController.h"

#include "engine/ConvertStatus.h"
#include "engine/ElapsedText.h"
#include "engine/RateText.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertSession.h"
#include "sqlserver/DBConnection.h"
#include "sqlserver/DBGlobalStore.h"
#include "sqlserver/DBObjectFactory.h"
#include "wizard/ConvertExecuteUIPackage.h"
#include "wizard/OutputControls.h"
#include "wizard/OutputUIPackage.h"

namespace stilbrook {

TConvertSessionExecuteController::TConvertSessionExecuteController() {
    executor_.SetConvertOutputer(&outputer_);
    // Every item that empties its target is counted again: the page's report
    // proves that the rows read were written or rejected.
    executor_.SetCountTargets(true);
}

TConvertSessionExecuteController::~TConvertSessionExecuteController() = default;

void TConvertSessionExecuteController::CreateView() {
    auto& package = PackageAs<TConvertExecuteUIPackage>("TConvertExecuteUIPackage");
    TOutputUIPackage& output = package.Output;
    controls_ = std::make_unique<TOutputControls>(*output.Progress, *output.Notify, *output.Message, *output.Percent,
                                                  output.Output);
    outputer_.Monitor().Setup(controls_.get());
    outputer_.SetMessageList(controls_.get());
}

void TConvertSessionExecuteController::SetSession(TConvertSession* session) {
    session_ = session;
    executor_.SetConvertRun(session);
}

bool TConvertSessionExecuteController::Run() {
    TDBObjectFactory* database = TDBGlobalStore::DBObjectFactory().Find();
    if (database == nullptr || !database->Connection().IsConnected()) {
        // Nothing runs; the page says why rather than ending as if done.
        outputer_.Clear();
        outputer_.Monitor().ShowMessage(kNotLoggedOn);
        if (controls_) controls_->AddLine(kNotLoggedOn);
        return false;
    }
    outputer_.SetLogFile(session_->Misc().LogFile);
    outputer_.Clear();
    outputer_.SetRunningText(kRunning);
    outputer_.Monitor().ShowMessage(kRunning);
    const double started = TConvertStatus::NowMs();
    const bool ran = executor_.Execute();
    // Left as it was, "Converting..." would say the run still goes.
    outputer_.SetRunningText("");
    outputer_.Monitor().ShowMessage(EndText(ran, TConvertStatus::NowMs() - started));
    return ran;
}

std::string TConvertSessionExecuteController::EndText(bool ran, double milliseconds) {
    const int failed = executor_.ItemsFailed();
    // A stop is the user's own doing and named first; failures still show.
    const char* outcome = executor_.LastRunStopped() ? "Stopped" : (!ran || failed > 0) ? "Failed" : "Finished";
    const std::int64_t rows = executor_.TotalRecords();
    std::string text = std::string(outcome) + ": " + std::to_string(rows) + " rows in " +
                       ElapsedText(milliseconds, true) + ", " + RateText(rows, milliseconds) + ".";
    if (failed > 0 && executor_.ItemCount() > 1) {
        text += "    " + std::to_string(failed) + " of " + std::to_string(executor_.ItemCount()) + " " +
                session_->ItemNoun() + " failed.";
    }
    if (!outputer_.EndMessage().empty()) text += "    " + outputer_.EndMessage();
    return text;
}

void TConvertSessionExecuteController::Stop() { executor_.Stop(); }

}  // namespace stilbrook
