/*
 * Feeds hand-made xcb messages to the relay's native event filter, first with the window free and
 * then from inside a modal dialog's event loop. The relay has to take a close request only when
 * the window is blocked and window, type and protocol all match.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <functional>
#include <vector>

#include "ui/main/BlockedCloseRelay.h"

namespace stilbrook::test {
namespace {

constexpr std::uint32_t kProtocols = 301;
constexpr std::uint32_t kDeleteWindow = 302;

/// A window that counts the closes it is asked for and refuses them.
class CountingWindow : public QWidget {
public:
    int Closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++Closes;
        // Ignoring the event keeps the window open, so further closes could be counted.
        event->ignore();
    }
};

xcb_client_message_event_t Message(xcb_window_t window, std::uint32_t type, std::uint32_t protocol) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    message.data.data32[0] = protocol;
    return message;
}

/// The window manager's close request reaches the main window while a
/// modal window blocks it, and only then and only that request.
TEST(BlockedCloseRelayTest, TheCloseBoxOfABlockedWindowBecomesItsClose) {
    CountingWindow main;
    main.show();
    TBlockedCloseRelay relay(main, kProtocols, kDeleteWindow);
    const auto id = static_cast<xcb_window_t>(main.winId());
    auto relayed = [&relay](xcb_client_message_event_t message) {
        return relay.nativeEventFilter("xcb_generic_event_t", &message, nullptr);
    };

    EXPECT_FALSE(relayed(Message(id, kProtocols, kDeleteWindow))) << "not blocked: Qt delivers it";
    std::vector<bool> taken;
    QDialog modal(&main);
    // Fires once exec has started its loop, when the modal dialog already blocks the main window.
    QTimer::singleShot(0, &modal, [&] {
        // The first message matches in full; the others each differ in one value.
        taken = {relayed(Message(id, kProtocols, kDeleteWindow)), relayed(Message(id + 1, kProtocols, kDeleteWindow)),
                 relayed(Message(id, kProtocols + 5, kDeleteWindow)), relayed(Message(id, kProtocols, kDeleteWindow + 5))};
        // Lets a queued close reach the window before the modal dialog ends.
        QCoreApplication::processEvents();
        modal.reject();
    });
    modal.exec();
    EXPECT_EQ(taken, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(main.Closes, 1);
}

}  // namespace
}  // namespace stilbrook::test
