#pragma once

#include "wizard/UIPackage.h"
#include "wizard/controls/ComboControl.h"
#include "wizard/controls/FormControls.h"
#include "wizard/controls/LabelControl.h"
#include "wizard/controls/SpinControl.h"

namespace stilbrook {

/// All rows or a part: the choice, how many rows and how many to skip.
class TConvertRowsSelectUIPackage : public TPartUIPackage {
public:
    void Bind(TFormControls& form) override {
        SetForm(form);
        ConvertRows = &form.Required<TComboControl>("cbbConvertRows");
        RowCount = &form.Required<TSpinControl>("edtConvertRows");
        SkipRows = &form.Required<TSpinControl>("edtSkipRows");
        SkipRowsLabel = &form.Required<TLabelControl>("lblSkipRows");
    }

    TComboControl* ConvertRows = nullptr;
    TSpinControl* RowCount = nullptr;
    TSpinControl* SkipRows = nullptr;
    TLabelControl* SkipRowsLabel = nullptr;
};

}  // namespace stilbrook
