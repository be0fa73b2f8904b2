#include "wizard/TableSourceController.h"

#include "session/SourceSchemaOptions.h"
#include "session/SourceTableOptions.h"
#include "session/TableSourceOptions.h"
#include "wizard/SourceTableView.h"
#include "wizard/TableSourceUIPackage.h"

namespace stilbrook {

TTableSourceController::TTableSourceController() {
    AddSubController(&schema_);
    AddSubController(&table_);
    schema_.OnChange = [this](const void* sender) { SchemaChanged(sender); };
    table_.OnChange = [this](const void* sender) { TableChanged(sender); };
}

void TTableSourceController::SetOptions(TDataConvertModel* model) {
    TSourceController::SetOptions(model);
    schema_.SetOptions(&TableSource().SchemaOptions());
    table_.SetOptions(&TableSource().TableOptions());
}

void TTableSourceController::InitUIForSubControllers() {
    auto& package = PackageAs<TTableSourceUIPackage>("TTableSourceUIPackage");
    schema_.Init(&package.SchemaPackage);
    table_.Init(&package.TablePackage);
}

void TTableSourceController::SetItemName(const std::string& name) {
    TableSource().SetItemName(name);
    table_.TableView().SelectTable(name);
}

void TTableSourceController::ChooseTable(const std::string& table) {
    SetItemName(table);
    table_.ViewChanged(nullptr);
}

TTableSourceOptions& TTableSourceController::TableSource() const {
    return OptionsAs<TTableSourceOptions>("TTableSourceOptions");
}

void TTableSourceController::SchemaChanged(const void* sender) {
    const TSourceSchemaOptions& schema = TableSource().SchemaOptions();
    TSourceTableView& view = table_.TableView();
    view.SetSchema(schema.Schema);
    view.SetShowViews(schema.ShowViews);
    // A table the new list lacks is no longer chosen; the sample follows.
    if (view.TableText() != TableSource().Table() || view.Schema() != TableSource().Schema()) {
        table_.ViewChanged(sender);
    }
}

void TTableSourceController::TableChanged(const void* sender) {
    TableSource().ItemName = TableSource().Table();
    TableSource().BadItemName = TableSource().Table();
    if (!TableSource().Table().empty()) {
        NotifyChange(sender);
        return;
    }
    // No table, no sample to read.
    TableSource().AllColumns.clear();
    TableSource().SampleRows.clear();
    if (OnChange) OnChange(sender);
}

}  // namespace stilbrook
