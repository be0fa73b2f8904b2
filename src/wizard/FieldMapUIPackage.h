#pragma once

#include "wizard/UIPackage.h"
#include "controls/ButtonControl.h"
#include "controls/CheckControl.h"
#include "controls/FormControls.h"
#include "controls/GridControl.h"
#include "controls/LabelControl.h"

namespace stilbrook {

/// The column map grid with its Select All / Select None buttons; the
/// "map columns" check box is optional.
class TFieldMapUIPackage : public TPartUIPackage {
public:
    void Bind(TFormControls& form) override {
        SetForm(form);
        MapColumns = form.Optional<TCheckControl>("cbMapColumns");
        Fields = &form.Required<TGridControl>("grdFields");
        SelectAll = &form.Required<TButtonControl>("btnSelectAll");
        SelectNone = &form.Required<TButtonControl>("btnSelectNone");
        MapNote = form.Optional<TLabelControl>("lblMapNote");
    }

    TCheckControl* MapColumns = nullptr;
    TGridControl* Fields = nullptr;
    TButtonControl* SelectAll = nullptr;
    TButtonControl* SelectNone = nullptr;
    /// Says what happened to the map when the page rebuilt it.
    TLabelControl* MapNote = nullptr;
};

}  // namespace stilbrook
