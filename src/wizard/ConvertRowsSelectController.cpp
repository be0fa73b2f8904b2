#include "wizard/ConvertRowsSelectController.h"

#include "session/ConvertRowsSelectOptions.h"
#include "wizard/ConvertRowsSelectUIPackage.h"
#include "wizard/ConvertRowsSelectView.h"

namespace stilbrook {

void TConvertRowsSelectController::CreateView() {
    SetView(std::make_unique<TConvertRowsSelectView>(
        PackageAs<TConvertRowsSelectUIPackage>("TConvertRowsSelectUIPackage")));
}

void TConvertRowsSelectController::SaveOptions() {
    auto& options = OptionsAs<TConvertRowsSelectOptions>("TConvertRowsSelectOptions");
    options.LoadRowsType = RowsView().RowsTypeText();
    options.LoadRows = options.LoadRowsType != "All" ? RowsView().RowCount() : 0;
    options.SkipRows = RowsView().SkipRows();
}

void TConvertRowsSelectController::LoadOptions() {
    auto& options = OptionsAs<TConvertRowsSelectOptions>("TConvertRowsSelectOptions");
    RowsView().SelectRowsType(options.LoadRowsType);
    RowsView().SetRowCount(options.LoadRows);
    RowsView().SetSkipRows(options.SkipRows);
}

TConvertRowsSelectView& TConvertRowsSelectController::RowsView() const {
    return static_cast<TConvertRowsSelectView&>(*View());
}

}  // namespace stilbrook
