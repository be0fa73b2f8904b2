#pragma once

#include <string>

#include "platform/Exceptions.h"
#include "controls/Control.h"

namespace stilbrook {

/// The controls of one form, found by name, and the form's message box.
/// A UI package binds its controls through this; the desktop application
/// answers it over the widgets of a form.
class TFormControls {
public:
    virtual ~TFormControls() = default;

    virtual std::string FormName() const = 0;
    /// The control of that name, or null when the form has none.
    virtual TControl* FindControl(const std::string& name) = 0;
    /// Shows a message and waits until the user has read it.
    virtual void ShowMessage(const std::string& text) = 0;
    /// The form's window title.
    virtual void SetCaption(const std::string& caption) = 0;
    /// Asks an OK/Cancel question; true for OK.
    virtual bool Confirm(const std::string& question) = 0;
    /// Shows the busy cursor over the form until called with false.
    virtual void SetBusy(bool busy) = 0;

    /// Raises "Can not find '<name>' in '<form>'" when the form has no such
    /// control of that kind.
    template <class T>
    T& Required(const std::string& name) {
        if (T* control = Optional<T>(name)) return *control;
        throw EStilbrook("Can not find '" + name + "' in '" + FormName() + "'");
    }
    /// Null when the form has no such control of that kind.
    template <class T>
    T* Optional(const std::string& name) {
        return dynamic_cast<T*>(FindControl(name));
    }
};

}  // namespace stilbrook
