#pragma once

namespace stilbrook {

class TConvertRun;
class TOutputer;

/// Runs a conversion (a session as the engine sees it) and reports to an
/// outputer; neither is owned.
class TSessionExecutor {
public:
    virtual ~TSessionExecutor() = default;

    virtual void SetConvertRun(TConvertRun* run) { run_ = run; }
    /// True when the run ended without an escaping failure.
    virtual bool Execute() = 0;
    /// Asks the run to stop before its next row and its next item.
    virtual void Stop() = 0;

    void SetOutputer(TOutputer* outputer) { outputer_ = outputer; }
    TConvertRun* ConvertRun() const { return run_; }
    TOutputer* Outputer() const { return outputer_; }

    /// Set by the command-line run; the engine does not read it.
    bool Flag = false;

private:
    TConvertRun* run_ = nullptr;
    TOutputer* outputer_ = nullptr;
};

}  // namespace stilbrook
