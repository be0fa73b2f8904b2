#pragma once

#include "wizard/DataConvertController.h"

namespace stilbrook {

/// The controller of a session's source area: one source, or a set of items.
class TSourceSetController : public TDataConvertController {};

}  // namespace stilbrook
