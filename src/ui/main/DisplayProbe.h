#pragma once

#include <string>

namespace stilbrook {

/// Opens the X display the desktop application is about to use, before Qt
/// does: Qt ends the process when the display named in DISPLAY cannot be
/// opened, and a user deserves a sentence instead.
class TDisplayProbe {
public:
    /// Empty when the display opens (or Qt was told to draw elsewhere);
    /// otherwise what stilbrook says on standard error.
    static std::string Problem();
};

}  // namespace stilbrook
