#pragma once

#include "wizard/UIPackage.h"
#include "wizard/controls/ButtonControl.h"
#include "wizard/controls/ComboControl.h"
#include "wizard/controls/FormControls.h"
#include "wizard/controls/LabelControl.h"

namespace stilbrook {

/// The table drop-down and its label; the show-data button is optional.
class TSourceTableUIPackage : public TPartUIPackage {
public:
    void Bind(TFormControls& form) override {
        SetForm(form);
        Label = &form.Required<TLabelControl>("lblSourceTable");
        Table = &form.Required<TComboControl>("cbbSourceTable");
        ShowData = form.Optional<TButtonControl>("btnShowSourceTableData");
    }

    TLabelControl* Label = nullptr;
    TComboControl* Table = nullptr;
    TButtonControl* ShowData = nullptr;
};

}  // namespace stilbrook
