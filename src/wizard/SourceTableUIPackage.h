#pragma once

#include "wizard/UIPackage.h"
#include "controls/ButtonControl.h"
#include "controls/ComboControl.h"
#include "controls/FormControls.h"
#include "controls/LabelControl.h"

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
