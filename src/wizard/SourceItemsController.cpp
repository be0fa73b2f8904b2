#include "wizard/SourceItemsController.h"

#include "session/SourceItemsOptions.h"
#include "wizard/SourceItemsUIPackage.h"
#include "wizard/SourceItemsView.h"

namespace stilbrook {

void TSourceItemsController::CreateView() {
    SetView(std::make_unique<TSourceItemsView>(PackageAs<TSourceItemsUIPackage>("TSourceItemsUIPackage")));
}

void TSourceItemsController::SaveOptions() {
    OptionsAs<TSourceItemsOptions>("TSourceItemsOptions").SelectedItems = ItemsView().SelectedItems();
}

void TSourceItemsController::LoadOptions() {
    ItemsView().MarkSelected(OptionsAs<TSourceItemsOptions>("TSourceItemsOptions").SelectedItems);
}

TSourceItemsView& TSourceItemsController::ItemsView() const { return static_cast<TSourceItemsView&>(*View()); }

}  // namespace stilbrook
