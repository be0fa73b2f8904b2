#pragma once

#include "wizard/UIPackage.h"
#include "controls/ButtonControl.h"
#include "controls/FormControls.h"
#include "controls/GridControl.h"

namespace stilbrook {

/// The grid of items to include (tables, else collections) and its Select
/// All / Select None buttons.
class TSourceItemsUIPackage : public TPartUIPackage {
public:
    void Bind(TFormControls& form) override {
        SetForm(form);
        Items = form.Optional<TGridControl>("grdTableList");
        if (Items == nullptr) Items = form.Optional<TGridControl>("grdCollectionList");
        SelectAll = &form.Required<TButtonControl>("btnSelectAll");
        SelectNone = &form.Required<TButtonControl>("btnSelectNone");
    }

    TGridControl* Items = nullptr;
    TButtonControl* SelectAll = nullptr;
    TButtonControl* SelectNone = nullptr;
};

}  // namespace stilbrook
