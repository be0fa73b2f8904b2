#pragma once

#include "controls/CheckControl.h"
#include "controls/CheckListControl.h"
#include "controls/FormControls.h"
#include "controls/LabelControl.h"
#include "controls/RadioGroupControl.h"
#include "controls/SpinControl.h"
#include "wizard/UIPackage.h"

namespace stilbrook {

/// The controls of a merge on the target page, all inside one group that
/// shows only while "Merge" is the load type: how "_id" is made, whether
/// deletes are carried over and how many at most. A page that lets the
/// user choose the key columns also has their list; a page of many tables
/// (each with its own primary key) has none.
class TMergeUIPackage : public TPartUIPackage {
public:
    void Bind(TFormControls& form) override {
        SetForm(form);
        // The group is only shown or hidden, whatever kind of control it is.
        Group = &form.Required<TControl>("grpMerge");
        KeyColumns = form.Optional<TCheckListControl>("lstKeyFields");
        KeyNote = &form.Required<TLabelControl>("lblKeyNote");
        IdFrom = &form.Required<TRadioGroupControl>("rgIdFrom");
        SyncDeletes = &form.Required<TCheckControl>("chkSyncDeletes");
        MaxDeletePercent = &form.Required<TSpinControl>("edtMaxDeletePercent");
        DeletesNote = form.Optional<TLabelControl>("lblDeletesNote");
    }

    TControl* Group = nullptr;
    TCheckListControl* KeyColumns = nullptr;
    TLabelControl* KeyNote = nullptr;
    /// "the key's value" first, then "an ObjectId".
    TRadioGroupControl* IdFrom = nullptr;
    TCheckControl* SyncDeletes = nullptr;
    TSpinControl* MaxDeletePercent = nullptr;
    TLabelControl* DeletesNote = nullptr;
};

}  // namespace stilbrook
