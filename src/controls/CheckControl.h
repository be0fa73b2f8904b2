#pragma once

#include "controls/Control.h"

namespace stilbrook {

/// A check box.
class TCheckControl : public TControl {
public:
    virtual bool Checked() const = 0;
    virtual void SetChecked(bool checked) = 0;
};

}  // namespace stilbrook
