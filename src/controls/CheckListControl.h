#pragma once

#include <string>
#include <vector>

#include "controls/Control.h"

namespace stilbrook {

/// A list of items, each with a check box of its own; `OnChange` fires when
/// the user ticks or clears one.
class TCheckListControl : public TControl {
public:
    virtual std::vector<std::string> Items() const = 0;
    /// Replaces the items; none is checked afterwards.
    virtual void SetItems(const std::vector<std::string>& items) = 0;
    virtual bool Checked(int index) const = 0;
    virtual void SetChecked(int index, bool checked) = 0;
};

}  // namespace stilbrook
