#pragma once

#include <string>

#include "wizard/controls/Control.h"

namespace stilbrook {

/// A caption; its hint (tool tip) may repeat a text too long to show.
class TLabelControl : public TControl {
public:
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetHint(const std::string& hint) = 0;
};

}  // namespace stilbrook
