#pragma once

#include "wizard/UIPackage.h"
#include "controls/FormControls.h"
#include "controls/SpinControl.h"
#include "controls/TextControl.h"

namespace stilbrook {

/// The errors to allow and the log file name (chosen with its browse button).
class TConvertMiscUIPackage : public TPartUIPackage {
public:
    void Bind(TFormControls& form) override {
        SetForm(form);
        ErrorsToAllow = &form.Required<TSpinControl>("edtErrorsToAllow");
        LogFile = &form.Required<TTextControl>("edtLogFile");
    }

    TSpinControl* ErrorsToAllow = nullptr;
    TTextControl* LogFile = nullptr;
};

}  // namespace stilbrook
