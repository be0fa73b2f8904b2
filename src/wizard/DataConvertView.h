#pragma once

#include <functional>

#include "platform/Object.h"

namespace stilbrook {

/// The event wiring of the controls a controller edits on one page. The
/// desktop application's views derive from it and hook their controls'
/// change events to `DoChange`; a controller knows only this interface, so
/// it is tested without a widget.
class TDataConvertView : public TObject {
public:
    /// Who changed: the control, as the view knows it (never dereferenced here).
    using TChangeHandler = std::function<void(const void* sender)>;

    /// Set by the controller (its `ViewChanged`).
    TChangeHandler OnChange;

    /// Shows its own message and focuses the offending control before
    /// answering false.
    virtual bool Validate() { return true; }
    /// From here to `EnableEvents` no change of a control reaches the
    /// controller: the controller is filling the controls. A view whose
    /// controls signal on their own also stops those signals.
    virtual void DisableEvents() { suspended_ = true; }
    virtual void EnableEvents() { suspended_ = false; }
    bool EventsSuspended() const { return suspended_; }
    /// Passes a control's change on to `OnChange`, unless events are suspended.
    void DoChange(const void* sender);

private:
    bool suspended_ = false;
};

}  // namespace stilbrook
