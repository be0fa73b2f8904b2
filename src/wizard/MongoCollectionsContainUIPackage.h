#pragma once

#include "wizard/UIPackage.h"
#include "controls/FormControls.h"
#include "controls/GridControl.h"
#include "controls/RadioGroupControl.h"

namespace stilbrook {

/// The collections of the target database and how each target is loaded.
class TMongoCollectionsContainUIPackage : public TPartUIPackage {
public:
    void Bind(TFormControls& form) override {
        SetForm(form);
        Collections = &form.Required<TGridControl>("grdCollectionList");
        ConvertType = &form.Required<TRadioGroupControl>("rgConvertType");
    }

    TGridControl* Collections = nullptr;
    TRadioGroupControl* ConvertType = nullptr;
};

}  // namespace stilbrook
