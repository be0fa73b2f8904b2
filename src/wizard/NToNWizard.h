#pragma once

#include "wizard/NTo1Wizard.h"

namespace stilbrook {

/// Tables into as many collections: schema and tables, collections, item
/// map, embedded tables, summary, convert.
class TNToNWizard : public TNTo1Wizard {
public:
    using TNTo1Wizard::TNTo1Wizard;

    TWizardPage& ItemMapPage() const { return *itemMapPage_; }

protected:
    void CreateExtraPages() override;
    void FillSteps() override;
    void BindPages() override;
    void PrepareSession() override {}
    /// View shows the collection converted last.
    void PrepareUI() override;
    /// Next on the collections page goes to the item map.
    void TargetNext() override;

private:
    void ItemMapNext();

    TWizardPage* itemMapPage_ = nullptr;
};

}  // namespace stilbrook
