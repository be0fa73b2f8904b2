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

protected:
    void FillExtensionMap() override;
    void FillFileSettings() override;
    void FillClassNames() override;
};

/// Makes the option model classes named in the class tables creatable by name.
void RegisterSessionModelClasses();

}  // namespace stilbrook
