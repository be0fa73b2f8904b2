#pragma once

#include "wizard/DataConvertController.h"

namespace stilbrook {

class TSourceItemsView;

/// The items chosen from a many-item source (`TSourceItemsOptions`).
class TSourceItemsController : public TDataConvertController {
public:
    void CreateView() override;
    /// The included names, in grid order.
    void SaveOptions() override;
    /// Includes exactly the stored names.
    void LoadOptions() override;

    TSourceItemsView& ItemsView() const;
};

}  // namespace stilbrook
