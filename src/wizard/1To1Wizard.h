#pragma once

#include "wizard/ConvertWizard.h"

namespace stilbrook {

/// One table or one query into one collection: source, target, summary,
/// convert.
class T1To1Wizard : public TConvertWizard {
public:
    using TConvertWizard::TConvertWizard;

    TWizardPage& SourcePage() const { return *sourcePage_; }

protected:
    void CreateSourcePages() override;
    void FillSteps() override;
    void BindPages() override;

private:
    void SourceNext();

    TWizardPage* sourcePage_ = nullptr;
};

}  // namespace stilbrook
