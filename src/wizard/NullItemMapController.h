#pragma once

#include "wizard/ItemMapController.h"

namespace stilbrook {

/// The item map of a one-destination session: there is nothing to map.
class TNullItemMapController : public TItemMapController {
public:
    void SourceChanged() override {}
    void DestChanged() override {}
    void AfterRun() override {}
};

}  // namespace stilbrook
