#pragma once

#include "wizard/SourceItemsUIPackage.h"
#include "wizard/SourceSchemaUIPackage.h"

namespace stilbrook {

/// A schema and the tables chosen from it.
class TSchemaChoiceUIPackage : public TPartUIPackage {
public:
    void Bind(TFormControls& form) override {
        SetForm(form);
        SchemaPackage.Bind(form);
        ItemsPackage.Bind(form);
    }

    TSourceSchemaUIPackage SchemaPackage;
    TSourceItemsUIPackage ItemsPackage;
};

}  // namespace stilbrook
