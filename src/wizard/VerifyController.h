#pragma once

#include "wizard/DataConvertController.h"

namespace stilbrook {

class TVerifyUIPackage;

/// Whether the run compares each collection with its source once loaded
/// (`TVerifyOptions`). A click goes into the model at once, so the summary
/// above the box can say it before the page is left.
class TVerifyController : public TDataConvertController {
public:
    void CreateView() override;
    void SaveOptions() override;
    void LoadOptions() override;

private:
    TVerifyUIPackage& VerifyPackage() const;
};

}  // namespace stilbrook
