#pragma once

#include "wizard/UIPackage.h"
#include "controls/ComboControl.h"
#include "controls/FormControls.h"

namespace stilbrook {

/// The collection drop-down (typing allowed) and the load type list.
class TMongoCollectionDestUIPackage : public TPartUIPackage {
public:
    void Bind(TFormControls& form) override {
        SetForm(form);
        Collection = &form.Required<TComboControl>("cbbDestCollection");
        LoadType = &form.Required<TComboControl>("cbbLoadType");
    }

    TComboControl* Collection = nullptr;
    TComboControl* LoadType = nullptr;
};

}  // namespace stilbrook
