/*
 * Tests whether the X display can be opened and returns the message to print when it cannot. The
 * test applies when a display is named and the platform is unset or begins with "xcb"; the trial
 * connection is closed again on return.
 */
#include "ui/main/DisplayProbe.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace stilbrook {

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

struct TXcbClose {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

}  // namespace

std::string TDisplayProbe::Problem() {
    const std::string platform = Variable("QT_QPA_PLATFORM");
    const std::string display = Variable("DISPLAY");
    // Another platform (offscreen, Wayland) or no X display named: Qt decides.
    if ((!platform.empty() && platform.rfind("xcb", 0) != 0) || display.empty()) return {};
    // xcb_connect returns an object even when it fails, so the error is queried separately, and
    // the deleter disconnects in both cases.
    std::unique_ptr<xcb_connection_t, TXcbClose> connection(xcb_connect(display.c_str(), nullptr));
    if (xcb_connection_has_error(connection.get()) == 0) return {};
    return "stilbrook: the display \"" + display +
           "\" cannot be opened, so the desktop application cannot start.\n"
           "To run a saved session without a display: stilbrook session=FILE [logfile=FILE] and the logon "
           "parameters; see stilbrook --help.\n";
}

}  // namespace stilbrook
