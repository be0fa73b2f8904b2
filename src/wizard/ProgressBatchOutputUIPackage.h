#pragma once

#include "wizard/UIPackage.h"
#include "wizard/controls/FormControls.h"
#include "wizard/controls/LabelControl.h"
#include "wizard/controls/ProgressBarControl.h"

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
