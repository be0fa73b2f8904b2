#include "wizard/ShowDataSourceController.h"

#include <algorithm>

#include "log/Log.h"
#include "log/Logger.h"
#include "platform/CellText.h"
#include "session/SourceOptions.h"
#include "wizard/ShowDataSourceUIPackage.h"
#include "controls/GridControl.h"
#include "wizard/WizardPartFactory.h"

namespace stilbrook {

TShowDataSourceController::TShowDataSourceController(const std::string& originType)
    : source_(TWizardPartFactory::Current().NewSourceController(originType)) {
    AddSubController(source_.get());
    source_->OnChange = [this](const void* sender) { SourceChanged(sender); };
}

TShowDataSourceController::~TShowDataSourceController() = default;

void TShowDataSourceController::SetOptions(TDataConvertModel* model) {
    TSourceController::SetOptions(model);
    source_->SetOptions(model);
}

void TShowDataSourceController::InitUIForSubControllers() {
    source_->Init(&PackageAs<TShowDataSourceUIPackage>("TShowDataSourceUIPackage").Source());
}

void TShowDataSourceController::LoadOptions() {
    auto& source = OptionsAs<TSourceOptions>("TSourceOptions");
    TGridControl* grid = PackageAs<TShowDataSourceUIPackage>("TShowDataSourceUIPackage").Data;
    if (grid == nullptr) return;
    if (source.AllColumns.empty() && !source.GetItemName().empty()) {
        try {
            source.Refresh();
        } catch (const std::exception& error) {
            // The page names a missing table itself; the grid just stays empty.
            TLog::GetLogger().Warn("Can not read the sample of " + source.GetItemName() + ": " + error.what());
        }
    }
    FillGrid(*grid, source);
}

void TShowDataSourceController::SetSetType(const std::string& setType) {
    TSourceController::SetSetType(setType);
    source_->SetSetType(setType);
}

void TShowDataSourceController::SetItemName(const std::string& name) { source_->SetItemName(name); }

void TShowDataSourceController::SourceChanged(const void* sender) {
    TGridControl* grid = PackageAs<TShowDataSourceUIPackage>("TShowDataSourceUIPackage").Data;
    if (grid != nullptr) FillGrid(*grid, OptionsAs<TSourceOptions>("TSourceOptions"));
    if (OnChange) OnChange(sender);
}

void TShowDataSourceController::FillGrid(TGridControl& grid, const TSourceOptions& source) {
    grid.SetRowCount(0);
    grid.SetColumns(source.AllColumns);
    std::vector<int> widths(source.AllColumns.size(), 0);
    for (std::size_t c = 0; c < source.AllColumns.size(); ++c) {
        widths[c] = grid.TextWidth(source.AllColumns[c]);
    }
    grid.SetRowCount(static_cast<int>(source.SampleRows.size()));
    for (std::size_t r = 0; r < source.SampleRows.size(); ++r) {
        const auto& row = source.SampleRows[r];
        for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c) {
            const std::string shown = TCellText::Shown(row[c]);
            grid.SetCell(static_cast<int>(c), static_cast<int>(r), shown);
            widths[c] = std::max(widths[c], grid.TextWidth(shown));
        }
    }
    for (std::size_t c = 0; c < widths.size(); ++c) {
        grid.SetColumnWidth(static_cast<int>(c), std::min(widths[c], kMaxColumnWidth));
    }
}

}  // namespace stilbrook
