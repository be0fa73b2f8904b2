#pragma once

#include "wizard/SourceController.h"
#include "wizard/SourceQueryController.h"

namespace stilbrook {

class TQuerySourceOptions;

/// A query source: its query controller; the item is always "Data".
class TQuerySourceController : public TSourceController {
public:
    TQuerySourceController();

    void SetOptions(TDataConvertModel* model) override;
    void InitUIForSubControllers() override;
    /// A query has one item, whatever the name.
    void SetItemName(const std::string& name) override {}
    /// Reads the query's sample when its text changed or it has none yet.
    void Commit() override;

private:
    TQuerySourceOptions& QuerySource() const;

    TSourceQueryController query_;
};

}  // namespace stilbrook
