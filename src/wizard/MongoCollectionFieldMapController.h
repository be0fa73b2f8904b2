#pragma once

#include <string>
#include <vector>

#include "wizard/FieldMapController.h"

namespace stilbrook {

/// The column map of the collection page and of the Map Fields dialog.
class TMongoCollectionFieldMapController : public TFieldMapController {
public:
    /// The grid's five column headers (the collection page's by default).
    std::vector<std::string> Headers = {"Include", "File Column", "Collection Field", "Date/Number Format", "NULLIF"};

    void CreateView() override;
};

}  // namespace stilbrook
