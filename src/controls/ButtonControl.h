#pragma once

#include <string>

#include "controls/Control.h"

namespace stilbrook {

/// A push button; `OnChange` is its click.
class TButtonControl : public TControl {
public:
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
};

}  // namespace stilbrook
