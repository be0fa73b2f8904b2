#pragma once

#include "wizard/FieldMapController.h"

namespace stilbrook {

/// The field map of a session kind whose field maps are edited per item
/// elsewhere: it has no page and never fails.
class TNullFieldMapController : public TFieldMapController {
public:
    void SaveOptions() override {}
    void LoadOptions() override {}
    void ResetRows() override {}
    void ResetDestFields() override {}
    void SourceChanged() override {}
    void DestChanged() override {}
    void CollectionChanged() override {}
};

}  // namespace stilbrook
