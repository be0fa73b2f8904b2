#pragma once

#include "wizard/FieldMapController.h"

namespace stilbrook {

/// The column map of the collection page and of the Map Fields dialog.
class TMongoCollectionFieldMapController : public TFieldMapController {
public:
    void CreateView() override;
};

}  // namespace stilbrook
