#pragma once

#include "controls/FormControls.h"
#include "controls/LabelControl.h"
#include "controls/SpinControl.h"
#include "wizard/UIPackage.h"

namespace stilbrook {

/// The summary page's "Tables at once in scheduled runs" and its caption.
/// Every kind shares the page, but only tables into as many collections
/// has tables to load side by side: the other kinds bind it hidden.
class TWorkersUIPackage : public TPartUIPackage {
public:
    explicit TWorkersUIPackage(bool shown) : Shown(shown) {}

    void Bind(TFormControls& form) override {
        SetForm(form);
        Caption = &form.Required<TLabelControl>("lblWorkers");
        Count = &form.Required<TSpinControl>("edtWorkers");
    }

    const bool Shown;
    TLabelControl* Caption = nullptr;
    TSpinControl* Count = nullptr;
};

}  // namespace stilbrook
