#pragma once

#include "wizard/OutputUIPackage.h"
#include "controls/ButtonControl.h"

namespace stilbrook {

/// The output controls of a convert page and its View button.
class TConvertExecuteUIPackage : public TPartUIPackage {
public:
    void Bind(TFormControls& form) override {
        SetForm(form);
        Output.Bind(form);
        View = &form.Required<TButtonControl>("btnView");
    }

    TOutputUIPackage Output;
    TButtonControl* View = nullptr;
};

}  // namespace stilbrook
