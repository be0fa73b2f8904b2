#pragma once

#include <cstdint>

#include "controls/Control.h"

namespace stilbrook {

/// A whole-number spin edit; it refuses values below its minimum.
class TSpinControl : public TControl {
public:
    virtual std::int64_t Value() const = 0;
    virtual void SetValue(std::int64_t value) = 0;
};

}  // namespace stilbrook
