#pragma once

#include "wizard/DataConvertController.h"

namespace stilbrook {

/// The controller of a session's item map: which source item goes where.
class TItemMapController : public TDataConvertController {
public:
    virtual void SourceChanged() = 0;
    virtual void DestChanged() = 0;
    /// After a run: shows the names the new destinations got.
    virtual void AfterRun() = 0;
};

}  // namespace stilbrook
