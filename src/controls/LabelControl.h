#pragma once

#include <string>

#include "controls/Control.h"

namespace stilbrook {

/// How a status caption reads: plain, good news (green) or bad (red).
enum class TLabelColor { Normal, Good, Bad };

/// A caption; its hint (tool tip) may repeat a text too long to show.
class TLabelControl : public TControl {
public:
    virtual void SetColor(TLabelColor color) = 0;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetHint(const std::string& hint) = 0;
};

}  // namespace stilbrook
