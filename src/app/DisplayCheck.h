#pragma once

#include <string>

namespace stilbrook {

/// Whether the desktop application can open a window here: a display
/// (X11 or Wayland) is named, or Qt is told which platform to draw on.
/// Asked before the toolkit starts, so a run without one ends with a
/// message instead of the toolkit's abort.
class TDisplayCheck {
public:
    static bool HasDisplay();
    /// What a run without a display says on standard error, with the way
    /// to run a saved session instead.
    static std::string NoDisplayMessage();
};

}  // namespace stilbrook
