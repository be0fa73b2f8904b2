#pragma once

#include "wizard/DataConvertController.h"

namespace stilbrook {

class TSourceQueryView;

/// The SQL text of a query source (`TSourceQueryOptions`).
class TSourceQueryController : public TDataConvertController {
public:
    void CreateView() override;
    void SaveOptions() override;
    void LoadOptions() override;

    TSourceQueryView& QueryView() const;
};

}  // namespace stilbrook
