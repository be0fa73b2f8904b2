#pragma once

#include <cstdint>

#include "controls/Control.h"

namespace stilbrook {

/// A progress bar from 0 to its maximum.
class TProgressBarControl : public TControl {
public:
    virtual std::int64_t Maximum() const = 0;
    virtual void SetMaximum(std::int64_t maximum) = 0;
    virtual void SetPosition(std::int64_t position) = 0;
};

}  // namespace stilbrook
