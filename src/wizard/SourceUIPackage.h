#pragma once

#include <string>

#include "wizard/UIPackage.h"

namespace stilbrook {

/// The package of a source area; the set type says whether the page chooses
/// the one source of a session or one item of a set.
class TSourceUIPackage : public TPartUIPackage {
public:
    std::string SetType = "SetType1To1";
};

}  // namespace stilbrook
