#pragma once

#include "wizard/ConvertExecuteUIPackage.h"
#include "wizard/ProgressBatchOutputUIPackage.h"
#include "controls/GridControl.h"

namespace stilbrook {

/// The convert page of a many-item session: the output controls, and the
/// results of the items either in a grid of items (when the page has one)
/// or on a second progress bar.
class TNItemConvertExecuteUIPackage : public TConvertExecuteUIPackage {
public:
    void Bind(TFormControls& form) override {
        TConvertExecuteUIPackage::Bind(form);
        Items = form.Optional<TGridControl>("grdTables");
        if (Items == nullptr) Batch.Bind(form);
    }

    /// Null when the page shows the items on the second bar.
    TGridControl* Items = nullptr;
    TProgressBatchOutputUIPackage Batch;
};

}  // namespace stilbrook
