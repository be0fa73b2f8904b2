#pragma once

#include <functional>
#include <string>

#include "wizard/DataConvertController.h"

namespace stilbrook {

/// The controller of a session's item map: which source item goes where.
class TItemMapController : public TDataConvertController {
public:
    virtual void SourceChanged() = 0;
    virtual void DestChanged() = 0;
    /// After a run: shows the names the new destinations got.
    virtual void AfterRun() = 0;

    /// Shows the rows of a source table (schema and name) to the user; set
    /// by the desktop application.
    std::function<void(const std::string& schema, const std::string& table)> OnViewSourceData;
};

}  // namespace stilbrook
