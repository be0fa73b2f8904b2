#pragma once

#include "wizard/DataConvertController.h"

namespace stilbrook {

class TConvertRowsSelectView;

/// Which rows of each item the run loads (`TConvertRowsSelectOptions`).
class TConvertRowsSelectController : public TDataConvertController {
public:
    void CreateView() override;
    /// "All" stores 0 rows to load; the skip count is stored either way.
    void SaveOptions() override;
    void LoadOptions() override;

    TConvertRowsSelectView& RowsView() const;
};

}  // namespace stilbrook
