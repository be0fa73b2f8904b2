#pragma once

#include "wizard/UIPackage.h"
#include "controls/FormControls.h"
#include "controls/LabelControl.h"
#include "controls/ProgressBarControl.h"

namespace stilbrook {

/// The second progress bar of a many-item convert page: progress over the items.
class TProgressBatchOutputUIPackage : public TPartUIPackage {
public:
    void Bind(TFormControls& form) override {
        SetForm(form);
        Progress = &form.Required<TProgressBarControl>("pbBatch");
        Message = &form.Required<TLabelControl>("lblBatchMessage");
        Notify = &form.Required<TLabelControl>("lblBatchNotify");
        Percent = &form.Required<TLabelControl>("lblBatchPercent");
    }

    TProgressBarControl* Progress = nullptr;
    TLabelControl* Message = nullptr;
    TLabelControl* Notify = nullptr;
    TLabelControl* Percent = nullptr;
};

}  // namespace stilbrook
