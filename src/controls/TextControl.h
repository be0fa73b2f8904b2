#pragma once

#include <string>

#include "controls/Control.h"

namespace stilbrook {

/// A text: a one-line edit, a memo or a code editor.
class TTextControl : public TControl {
public:
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    /// Adds a line at the end and scrolls to it.
    virtual void AppendLine(const std::string& line) = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
};

}  // namespace stilbrook
