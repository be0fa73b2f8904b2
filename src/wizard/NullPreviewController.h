#pragma once

#include "wizard/DataConvertController.h"

namespace stilbrook {

/// The preview area: a MongoDB destination has no preview grid.
class TNullPreviewController : public TDataConvertController {
public:
    void SourceChanged() {}
    void FieldMapChanged() {}
};

}  // namespace stilbrook
