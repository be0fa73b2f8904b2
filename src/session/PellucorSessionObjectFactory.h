#pragma once

#include "session/ConvertSessionObjectFactory.h"

namespace stilbrook {

/// The session kinds of this product: tables, views and queries of SQL
/// Server into MongoDB collections.
class TPellucorSessionObjectFactory : public TConvertSessionObjectFactory {
public:
    TPellucorSessionObjectFactory();

    std::unique_ptr<TItemMapSourceColumnOptions> NewItemMapSourceColumnOptions(
        const std::string& sourceItemType, std::vector<TItemMapItem>& items) override;
    std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions(
        const std::string& destItemType, std::vector<TItemMapItem>& items) override;
    /// The field map grid of this product hides the NULLIF column.
    bool ShowNullIfColumn() const override { return false; }
    /// A MongoDB collection's field map for one destination.
    std::unique_ptr<TFieldMapController> NewFieldMapController(const TConvertTypeOptions& options) override;
    /// This product's source and destination pages first.
    std::unique_ptr<TWizardPage> NewWizardDialog(const std::string& itemType, const std::string& dialogType) override;

protected:
    void FillExtensionMap() override;
    void FillFileSettings() override;
    void FillClassNames() override;
};

/// Makes the option model classes named in the class tables creatable by name.
void RegisterSessionModelClasses();
/// Makes the wizard's controllers and packages named in the class tables creatable by name.
void RegisterWizardClasses();

}  // namespace stilbrook
