#include "wizard/SourceTableController.h"

#include "session/SourceTableOptions.h"
#include "sqlserver/DBGlobalStore.h"
#include "sqlserver/DBObjectFactory.h"
#include "wizard/SourceTableUIPackage.h"
#include "wizard/SourceTableView.h"

namespace stilbrook {

void TSourceTableController::CreateView() {
    auto& package = PackageAs<TSourceTableUIPackage>("TSourceTableUIPackage");
    SetView(std::make_unique<TSourceTableView>(package, TDBGlobalStore::DBObjectFactory().Get().Dictionary()));
}

void TSourceTableController::SaveOptions() {
    auto& options = OptionsAs<TSourceTableOptions>("TSourceTableOptions");
    options.Table = TableView().TableText();
    options.Schema = TableView().Schema();
    options.ShowViews = TableView().ShowViews();
}

void TSourceTableController::LoadOptions() {
    auto& options = OptionsAs<TSourceTableOptions>("TSourceTableOptions");
    TableView().SetSchema(options.Schema);
    TableView().SetShowViews(options.ShowViews);
    TableView().SelectTable(options.Table);
}

TSourceTableView& TSourceTableController::TableView() const {
    return static_cast<TSourceTableView&>(*View());
}

}  // namespace stilbrook
