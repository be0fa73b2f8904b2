#pragma once

#include "wizard/ConvertWizard.h"

namespace stilbrook {

/// One table or one query into one collection: source, target, embedded
/// tables (a table's only: a query has no catalogue relationships to
/// follow), summary, convert.
class T1To1Wizard : public TConvertWizard {
public:
    using TConvertWizard::TConvertWizard;

    TWizardPage& SourcePage() const { return *sourcePage_; }

protected:
    void CreateSourcePages() override;
    void CreateExtraPages() override;
    void FillSteps() override;
    void BindPages() override;

private:
    void SourceNext();

    TWizardPage* sourcePage_ = nullptr;
};

}  // namespace stilbrook
