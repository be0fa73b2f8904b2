#pragma once

namespace stilbrook {

class TConvertSession;
class TOutputer;

/// Runs a session and reports to an outputer; neither is owned.
class TSessionExecutor {
public:
    virtual ~TSessionExecutor() = default;

    virtual void SetSession(TConvertSession* session) { session_ = session; }
    /// True when the run ended without an escaping failure.
    virtual bool Execute() = 0;
    /// Asks the run to stop before its next row and its next item.
    virtual void Stop() = 0;

    void SetOutputer(TOutputer* outputer) { outputer_ = outputer; }
    TConvertSession* Session() const { return session_; }
    TOutputer* Outputer() const { return outputer_; }

    /// Set by the command-line run; the engine does not read it.
    bool Flag = false;

private:
    TConvertSession* session_ = nullptr;
    TOutputer* outputer_ = nullptr;
};

}  // namespace stilbrook
