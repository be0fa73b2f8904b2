#pragma once

#include "platform/Object.h"

namespace stilbrook {

class TFormControls;

/// The controls of one page area that a controller's view needs, found on a
/// form by name (a missing required one is "Can not find '<name>' in
/// '<form>'"); a controller casts its package to the package class of its
/// area and makes its view from the controls.
class TUIPackage : public TObject {
public:
    /// Finds the area's controls on the form.
    virtual void Bind(TFormControls& form) {}
    /// The form bound last; null before `Bind`.
    TFormControls* Form() const { return form_; }

protected:
    void SetForm(TFormControls& form) { form_ = &form; }

private:
    TFormControls* form_ = nullptr;
};

/// The package of one page area; a plain one binds nothing and stands for an
/// area that has no page in a session kind.
class TPartUIPackage : public TUIPackage {};

}  // namespace stilbrook
