#pragma once

#include "controls/CheckControl.h"
#include "controls/FormControls.h"
#include "wizard/UIPackage.h"

namespace stilbrook {

/// The summary page's "Compare each collection with its source after
/// loading".
class TVerifyUIPackage : public TPartUIPackage {
public:
    void Bind(TFormControls& form) override {
        SetForm(form);
        Content = &form.Required<TCheckControl>("chkVerifyContent");
    }

    TCheckControl* Content = nullptr;
};

}  // namespace stilbrook
