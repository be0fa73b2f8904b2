#include "wizard/ConvertSessionExecuteController.h"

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
    executor_.SetSession(session);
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
    outputer_.Monitor().ShowMessage("Converting...");
    return executor_.Execute();
}

void TConvertSessionExecuteController::Stop() { executor_.Stop(); }

}  // namespace stilbrook
