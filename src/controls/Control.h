#pragma once

#include <functional>
#include <string>

namespace stilbrook {

/// One control of a page as the views and controllers see it. The desktop
/// application wraps its widgets in these, so every rule of a page runs
/// without a widget. Setting a value from code never raises `OnChange`:
/// only the user's own edits do, and a view raises a change itself where a
/// page must react to a value it set.
class TControl {
public:
    using THandler = std::function<void()>;

    virtual ~TControl() = default;

    /// The user changed the value (or clicked, for a button).
    THandler OnChange;

    virtual std::string Name() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetFocus() = 0;

    /// For the toolkit's wrapper: the user changed the value.
    void UserChanged() {
        if (OnChange) OnChange();
    }
};

}  // namespace stilbrook
