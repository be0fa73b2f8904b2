#include "wizard/QuerySourceController.h"

#include "session/QuerySourceOptions.h"
#include "session/SourceQueryOptions.h"
#include "wizard/QuerySourceUIPackage.h"
#include "wizard/SourceQueryView.h"

namespace stilbrook {

TQuerySourceController::TQuerySourceController() {
    AddSubController(&query_);
    query_.OnChange = [this](const void* sender) { NotifyChange(sender); };
}

void TQuerySourceController::SetOptions(TDataConvertModel* model) {
    TSourceController::SetOptions(model);
    query_.SetOptions(&QuerySource().QueryOptions());
}

void TQuerySourceController::InitUIForSubControllers() {
    query_.Init(&PackageAs<TQuerySourceUIPackage>("TQuerySourceUIPackage").QueryPackage);
}

void TQuerySourceController::Commit() {
    if (query_.QueryView().SqlText() != QuerySource().QueryOptions().Sql || QuerySource().AllColumns.empty()) {
        query_.ViewChanged(nullptr);
    }
}

TQuerySourceOptions& TQuerySourceController::QuerySource() const {
    return OptionsAs<TQuerySourceOptions>("TQuerySourceOptions");
}

}  // namespace stilbrook
