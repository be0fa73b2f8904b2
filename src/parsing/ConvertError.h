#pragma once

#include <string>

#include "platform/Exceptions.h"

namespace stilbrook {

/// A text that cannot become the value asked for: an impossible date or time,
/// or a number that is not one. The row loop reports it as a set-value error.
class EConvertError : public EStilbrook {
public:
    explicit EConvertError(const std::string& message) : EStilbrook(message) {}
};

}  // namespace stilbrook
