#pragma once

#include "wizard/SourceQueryUIPackage.h"
#include "wizard/SourceUIPackage.h"

namespace stilbrook {

/// The query controls of a query source page.
class TQuerySourceUIPackage : public TSourceUIPackage {
public:
    void Bind(TFormControls& form) override {
        SetForm(form);
        QueryPackage.Bind(form);
    }

    TSourceQueryUIPackage QueryPackage;
};

}  // namespace stilbrook
