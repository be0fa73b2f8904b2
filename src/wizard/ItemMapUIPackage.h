#pragma once

#include "wizard/UIPackage.h"
#include "controls/ButtonControl.h"
#include "controls/FormControls.h"
#include "controls/GridControl.h"

namespace stilbrook {

/// Where each column of the item map grid is, for whatever writes run
/// results into it.
struct TItemMapColumnConfig {
    int SourceItem = 1;
    int Result = 4;
    int Rows = 5;
    int DestItem = 2;
};

/// The item map grid (source item, destination item, fields, result, rows)
/// and its Select All / Select None buttons, hidden on this page.
class TItemMapUIPackage : public TPartUIPackage {
public:
    void Bind(TFormControls& form) override {
        SetForm(form);
        Items = &form.Required<TGridControl>("grdTables");
        SelectAll = &form.Required<TButtonControl>("btnSelectAll");
        SelectNone = &form.Required<TButtonControl>("btnSelectNone");
    }

    TGridControl* Items = nullptr;
    TButtonControl* SelectAll = nullptr;
    TButtonControl* SelectNone = nullptr;
    TItemMapColumnConfig ColumnConfig;
};

}  // namespace stilbrook
