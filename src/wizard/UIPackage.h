#pragma once

#include "platform/Object.h"

namespace stilbrook {

/// The controls of one page area that a controller's view needs. The
/// desktop application's packages find them on a form by object name
/// (a missing required one is "Can not find '<name>' in '<form>'") and make
/// the area's view; a controller casts its package to the package class of
/// its area and asks it for the view.
class TUIPackage : public TObject {};

/// The package of one page area; a plain one binds nothing and stands for an
/// area that has no page in a session kind.
class TPartUIPackage : public TUIPackage {};

}  // namespace stilbrook
