#include "ui/main/BlockedCloseRelay.h"

#include <QApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace stilbrook {

namespace {

std::uint32_t InternAtom(xcb_connection_t* connection, const std::string& name) {
    xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.c_str());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

}  // namespace

TBlockedCloseRelay::TBlockedCloseRelay(QWidget& window, std::uint32_t protocolsAtom, std::uint32_t deleteWindowAtom)
    : window_(&window), protocolsAtom_(protocolsAtom), deleteWindowAtom_(deleteWindowAtom) {}

std::unique_ptr<TBlockedCloseRelay> TBlockedCloseRelay::ForXcb(QWidget& window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return nullptr;
    xcb_connection_t* connection = x11->connection();
    const std::uint32_t protocols = InternAtom(connection, "WM_PROTOCOLS");
    const std::uint32_t deleteWindow = InternAtom(connection, "WM_DELETE_WINDOW");
    if (protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE) return nullptr;
    return std::make_unique<TBlockedCloseRelay>(window, protocols, deleteWindow);
}

bool TBlockedCloseRelay::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || window_.isNull()) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->format != 32 || client->type != protocolsAtom_ || client->data.data32[0] != deleteWindowAtom_) {
        return false;
    }
    if (client->window != static_cast<xcb_window_t>(window_->winId())) return false;
    // Not blocked: Qt delivers the close itself.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == window_) return false;
    QMetaObject::invokeMethod(window_, [window = window_] {
        if (!window.isNull()) window->close();
    }, Qt::QueuedConnection);
    return true;
}

}  // namespace stilbrook
