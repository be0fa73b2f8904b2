/*
 * Judges by environment variables alone and opens no connection, so a display that is named but
 * unreachable still counts as present.
 */
#include "app/DisplayCheck.h"

#include <cstdlib>

namespace stilbrook {
namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool TDisplayCheck::HasDisplay() {
    // QT_QPA_PLATFORM counts because Qt can draw on platforms such as "offscreen" that need no
    // display.
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
}

std::string TDisplayCheck::NoDisplayMessage() {
    return "stilbrook: no display is available (neither DISPLAY nor WAYLAND_DISPLAY is set), so the desktop "
           "application cannot start.\n"
           "To run a saved session without a display: stilbrook session=FILE [logfile=FILE] and the logon "
           "parameters; see stilbrook --help.\n";
}

}  // namespace stilbrook
