#include "wizard/SourceSchemaController.h"

#include "session/SourceSchemaOptions.h"
#include "sqlserver/DBGlobalStore.h"
#include "sqlserver/DBObjectFactory.h"
#include "wizard/SourceSchemaUIPackage.h"
#include "wizard/SourceSchemaView.h"

namespace stilbrook {

void TSourceSchemaController::CreateView() {
    auto& package = PackageAs<TSourceSchemaUIPackage>("TSourceSchemaUIPackage");
    SetView(std::make_unique<TSourceSchemaView>(package, TDBGlobalStore::DBObjectFactory().Get().Dictionary()));
}

void TSourceSchemaController::SaveOptions() {
    auto& options = OptionsAs<TSourceSchemaOptions>("TSourceSchemaOptions");
    const std::string schema = SchemaView().SchemaText();
    const bool showViews = SchemaView().ShowViews();
    if (schema == options.Schema && showViews == options.ShowViews) return;
    options.Schema = schema;
    options.ShowViews = showViews;
    options.ReadTables();
}

void TSourceSchemaController::LoadOptions() {
    auto& options = OptionsAs<TSourceSchemaOptions>("TSourceSchemaOptions");
    SchemaView().SelectSchema(options.Schema);
    SchemaView().SetShowViews(options.ShowViews);
}

TSourceSchemaView& TSourceSchemaController::SchemaView() const {
    return static_cast<TSourceSchemaView&>(*View());
}

}  // namespace stilbrook
