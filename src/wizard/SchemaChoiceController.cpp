#include "wizard/SchemaChoiceController.h"

#include "session/SchemaChoiceOptions.h"
#include "session/SourceItemsOptions.h"
#include "session/SourceSchemaOptions.h"
#include "wizard/SchemaChoiceUIPackage.h"
#include "wizard/SourceItemsView.h"

namespace stilbrook {

TSchemaChoiceController::TSchemaChoiceController() {
    AddSubController(&schema_);
    AddSubController(&items_);
    schema_.OnChange = [this](const void*) { ListTables(); };
}

void TSchemaChoiceController::SetOptions(TDataConvertModel* model) {
    TDataConvertController::SetOptions(model);
    schema_.SetOptions(&Choice().SchemaOptions());
    items_.SetOptions(&Choice().ItemsOptions());
    ListTables();
}

void TSchemaChoiceController::InitUIForSubControllers() {
    auto& package = PackageAs<TSchemaChoiceUIPackage>("TSchemaChoiceUIPackage");
    schema_.Init(&package.SchemaPackage);
    items_.Init(&package.ItemsPackage);
    // A new choice has read no tables yet; the page lists them as it opens.
    if (Options() != nullptr) Choice().SchemaOptions().ReadTables();
    ListTables();
}

TSchemaChoiceOptions& TSchemaChoiceController::Choice() const {
    return OptionsAs<TSchemaChoiceOptions>("TSchemaChoiceOptions");
}

void TSchemaChoiceController::ChooseTable(const std::string& table) {
    items_.ItemsView().MarkSelected({table});
    items_.ViewChanged(nullptr);
}

void TSchemaChoiceController::ListTables() {
    if (Options() == nullptr || items_.View() == nullptr) return;
    items_.ItemsView().FillItems(Choice().SchemaOptions().Tables);
}

}  // namespace stilbrook
