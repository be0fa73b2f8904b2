#pragma once

#include "wizard/SourceSchemaUIPackage.h"
#include "wizard/SourceTableUIPackage.h"
#include "wizard/SourceUIPackage.h"

namespace stilbrook {

/// The schema and table controls of a table source page.
class TTableSourceUIPackage : public TSourceUIPackage {
public:
    /// An item page of a set session cannot change the schema or table.
    void Bind(TFormControls& form) override {
        SetForm(form);
        SchemaPackage.Bind(form);
        TablePackage.Bind(form);
        if (SetType != "SetType1To1") {
            SchemaPackage.Schema->SetEnabled(false);
            TablePackage.Table->SetEnabled(false);
            SchemaPackage.ShowViews->SetVisible(false);
        }
    }

    TSourceSchemaUIPackage SchemaPackage;
    TSourceTableUIPackage TablePackage;
};

}  // namespace stilbrook
