#pragma once

#include "wizard/UIPackage.h"
#include "controls/ButtonControl.h"
#include "controls/FormControls.h"
#include "controls/TextControl.h"

namespace stilbrook {

/// The SQL editor; the "Show Data" and run buttons are optional.
class TSourceQueryUIPackage : public TPartUIPackage {
public:
    void Bind(TFormControls& form) override {
        SetForm(form);
        Sql = &form.Required<TTextControl>("edtSql");
        GetFields = form.Optional<TButtonControl>("btnGetFields");
        Run = form.Optional<TButtonControl>("btnRun");
    }

    TTextControl* Sql = nullptr;
    TButtonControl* GetFields = nullptr;
    TButtonControl* Run = nullptr;
};

}  // namespace stilbrook
