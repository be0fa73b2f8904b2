#pragma once

#include "controls/CheckControl.h"
#include "controls/ComboControl.h"
#include "controls/FormControls.h"
#include "controls/LabelControl.h"
#include "controls/SpinControl.h"
#include "wizard/UIPackage.h"

namespace stilbrook {

/// The controls of an incremental read on the source page: the column
/// whose rising values tell the changed rows, how many seconds below the
/// last mark a date column is read again, and "read everything this time".
class TIncrementalUIPackage : public TPartUIPackage {
public:
    void Bind(TFormControls& form) override {
        SetForm(form);
        Column = &form.Required<TComboControl>("cbbIncrementalColumn");
        ReadEverything = &form.Required<TCheckControl>("chkReadEverything");
        OverlapLabel = &form.Required<TLabelControl>("lblOverlapSeconds");
        Overlap = &form.Required<TSpinControl>("edtOverlapSeconds");
        Note = &form.Required<TLabelControl>("lblIncrementalNote");
    }

    TComboControl* Column = nullptr;
    TCheckControl* ReadEverything = nullptr;
    TLabelControl* OverlapLabel = nullptr;
    TSpinControl* Overlap = nullptr;
    TLabelControl* Note = nullptr;
};

}  // namespace stilbrook
