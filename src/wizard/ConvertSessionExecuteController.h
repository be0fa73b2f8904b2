#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/ConvertSessionExecutor.h"
#include "engine/ProgressConvertOutputer.h"
#include "wizard/DataConvertController.h"

namespace stilbrook {

class TConvertSession;
class TOutputControls;

/// Runs the whole session on the convert page, its progress and report
/// shown in the page's output controls.
class TConvertSessionExecuteController : public TDataConvertController {
public:
    static constexpr const char* kNotLoggedOn = "Not logged on to the source database: nothing was converted.";
    static constexpr const char* kRunning = "Converting...";

    TConvertSessionExecuteController();
    ~TConvertSessionExecuteController() override;

    /// Binds the progress outputer to the page's output controls.
    void CreateView() override;
    /// Converts the session; false at once when the source is not connected.
    virtual bool Run();

    void Stop();
    void SetSession(TConvertSession* session);
    /// Lets window events through during the row loop.
    void SetPump(std::function<void()> pump) { executor_.SetPump(std::move(pump)); }

    TConvertSessionExecutor& Executor() { return executor_; }
    TConvertSession* Session() const { return session_; }
    TProgressConvertOutputer& Outputer() { return outputer_; }

private:
    /// How the run ended ("Finished", "Stopped" or "Failed"), the rows it
    /// wrote in `milliseconds` and their rate, then what its items' ends
    /// showed: the message that replaces the running one.
    std::string EndText(bool ran, double milliseconds);

    TConvertSession* session_ = nullptr;
    TProgressConvertOutputer outputer_;
    TConvertSessionExecutor executor_;
    std::unique_ptr<TOutputControls> controls_;
};

}  // namespace stilbrook
