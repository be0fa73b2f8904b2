#pragma once

#include <memory>
#include <string>

#include "wizard/SourceController.h"

namespace stilbrook {

class TGridControl;
class TSourceOptions;

/// A source controller of the source type with the sample grid beside it:
/// whenever the source changes, the grid shows its columns and first rows.
class TShowDataSourceController : public TSourceController {
public:
    static constexpr int kMaxColumnWidth = 200;

    /// Wraps the controller the session factory makes for `originType`.
    explicit TShowDataSourceController(const std::string& originType);
    ~TShowDataSourceController() override;

    void SetOptions(TDataConvertModel* model) override;
    void InitUIForSubControllers() override;
    /// Shows the loaded source's sample.
    void LoadOptions() override;
    void SetSetType(const std::string& setType) override;
    void SetItemName(const std::string& name) override;
    void Commit() override { source_->Commit(); }
    void ChooseTable(const std::string& table) override { source_->ChooseTable(table); }

    /// Columns named after the sample's, one row per sample row, each column
    /// as wide as its longest text (or name) but no wider than 200 pixels.
    /// A long value shows cut, with its size (see TCellText); the sample
    /// itself keeps it whole.
    static void FillGrid(TGridControl& grid, const TSourceOptions& source);

private:
    void SourceChanged(const void* sender);

    std::unique_ptr<TSourceController> source_;
};

}  // namespace stilbrook
