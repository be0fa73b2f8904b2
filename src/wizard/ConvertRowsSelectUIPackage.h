#pragma once

#include "wizard/UIPackage.h"
#include "controls/ComboControl.h"
#include "controls/FormControls.h"
#include "controls/LabelControl.h"
#include "controls/SpinControl.h"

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
