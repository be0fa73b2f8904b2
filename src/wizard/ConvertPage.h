#pragma once

#include <functional>
#include <string>

namespace stilbrook {

/// What the last page of a wizard adds to a page: the session runs there,
/// with Stop, Save Session, View and a Close that may be refused.
class TConvertPage {
public:
    using THandler = std::function<void()>;

    virtual ~TConvertPage() = default;

    /// Set by the wizard.
    THandler OnStop;
    THandler OnSaveSession;
    THandler OnView;
    /// May the wizard close? Unset, it may.
    std::function<bool()> OnQueryClose;

    /// Only Stop is usable while the session runs.
    virtual void BeginRun() = 0;
    virtual void EndRun() = 0;
    virtual void SetViewCaption(const std::string& caption) = 0;
    /// Lets the window's events through, at most every ~50 ms; the row loop
    /// calls it after every row.
    virtual std::function<void()> Pump() = 0;
};

}  // namespace stilbrook
