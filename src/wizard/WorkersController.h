#pragma once

#include "wizard/DataConvertController.h"

namespace stilbrook {

class TWorkersUIPackage;

/// How many tables a scheduled or command-line run of the session loads at
/// once (`TConvertMiscOptions::Workers`). The wizard's own run still loads
/// them one after another. A change goes into the model at once, so the
/// summary above the box can say it before the page is left; a kind that
/// hides the box leaves the model as it found it.
class TWorkersController : public TDataConvertController {
public:
    void CreateView() override;
    void SaveOptions() override;
    void LoadOptions() override;

private:
    TWorkersUIPackage& WorkersPackage() const;
};

}  // namespace stilbrook
