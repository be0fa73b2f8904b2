#pragma once

#include <string>

#include "wizard/DataConvertController.h"

namespace stilbrook {

/// The controller of a session's source area: one source, or a set of items.
class TSourceSetController : public TDataConvertController {
public:
    /// Chooses the table on the source page as a click in its list would:
    /// the wizard was started from that table in the source tree.
    virtual void ChooseTable(const std::string& table) {}
};

}  // namespace stilbrook
