#pragma once

#include "wizard/UIPackage.h"
#include "controls/FormControls.h"
#include "controls/LabelControl.h"
#include "controls/ProgressBarControl.h"
#include "controls/TextControl.h"

namespace stilbrook {

/// The progress bar, the three progress labels and the output memo of a
/// convert page.
class TOutputUIPackage : public TPartUIPackage {
public:
    void Bind(TFormControls& form) override {
        SetForm(form);
        Progress = &form.Required<TProgressBarControl>("pbConvert");
        Message = &form.Required<TLabelControl>("lblMessage");
        Notify = &form.Required<TLabelControl>("lblNotify");
        Percent = &form.Required<TLabelControl>("lblPercent");
        Output = &form.Required<TTextControl>("memOutput");
    }

    TProgressBarControl* Progress = nullptr;
    TLabelControl* Message = nullptr;
    TLabelControl* Notify = nullptr;
    TLabelControl* Percent = nullptr;
    TTextControl* Output = nullptr;
};

}  // namespace stilbrook
