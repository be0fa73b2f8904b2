#pragma once

#include "wizard/ConvertWizard.h"

namespace stilbrook {

/// Many similar tables into one collection: schema and tables, target,
/// summary, convert.
class TNTo1Wizard : public TConvertWizard {
public:
    using TConvertWizard::TConvertWizard;

    TWizardPage& SourceSetPage() const { return *sourceSetPage_; }

protected:
    void CreateSourcePages() override;
    void FillSteps() override;
    void BindPages() override;
    /// The one collection takes the tables one after the other.
    void PrepareSession() override;

    /// Next on the schema-and-tables page: the tables chosen, the first of
    /// them becomes the source the target page proposes and maps.
    void SourceSetNext();

private:
    TWizardPage* sourceSetPage_ = nullptr;
};

}  // namespace stilbrook
