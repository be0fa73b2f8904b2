#pragma once

#include "wizard/UIPackage.h"
#include "controls/CheckControl.h"
#include "controls/ComboControl.h"
#include "controls/FormControls.h"
#include "controls/LabelControl.h"

namespace stilbrook {

/// The schema drop-down, its label and the Show Views check box.
class TSourceSchemaUIPackage : public TPartUIPackage {
public:
    void Bind(TFormControls& form) override {
        SetForm(form);
        Label = &form.Required<TLabelControl>("lblSourceSchema");
        Schema = &form.Required<TComboControl>("cbbSourceSchema");
        ShowViews = &form.Required<TCheckControl>("chkShowViews");
    }

    TLabelControl* Label = nullptr;
    TComboControl* Schema = nullptr;
    TCheckControl* ShowViews = nullptr;
};

}  // namespace stilbrook
