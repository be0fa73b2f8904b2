#pragma once

#include "wizard/UIPackage.h"
#include "wizard/controls/ButtonControl.h"
#include "wizard/controls/FormControls.h"
#include "wizard/controls/TextControl.h"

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
