#pragma once

#include "wizard/DataConvertController.h"

namespace stilbrook {

class TSourceTableView;

/// The table of a table source (`TSourceTableOptions`).
class TSourceTableController : public TDataConvertController {
public:
    void CreateView() override;
    void SaveOptions() override;
    void LoadOptions() override;

    TSourceTableView& TableView() const;
};

}  // namespace stilbrook
