#include "wizard/SourceQueryController.h"

#include "session/SourceQueryOptions.h"
#include "wizard/SourceQueryUIPackage.h"
#include "wizard/SourceQueryView.h"

namespace stilbrook {

void TSourceQueryController::CreateView() {
    SetView(std::make_unique<TSourceQueryView>(PackageAs<TSourceQueryUIPackage>("TSourceQueryUIPackage")));
}

void TSourceQueryController::SaveOptions() {
    OptionsAs<TSourceQueryOptions>("TSourceQueryOptions").Sql = QueryView().SqlText();
}

void TSourceQueryController::LoadOptions() {
    QueryView().SetSqlText(OptionsAs<TSourceQueryOptions>("TSourceQueryOptions").Sql);
}

TSourceQueryView& TSourceQueryController::QueryView() const {
    return static_cast<TSourceQueryView&>(*View());
}

}  // namespace stilbrook
