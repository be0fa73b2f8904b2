#pragma once

#include <string>
#include <vector>

#include "controls/Control.h"

namespace stilbrook {

/// A group of radio buttons, one of them chosen.
class TRadioGroupControl : public TControl {
public:
    virtual std::vector<std::string> Items() const = 0;
    /// -1 when none is chosen.
    virtual int ItemIndex() const = 0;
    virtual void SetItemIndex(int index) = 0;
};

}  // namespace stilbrook
