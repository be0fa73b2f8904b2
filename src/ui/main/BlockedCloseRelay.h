#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace stilbrook {

/// Qt drops the window manager's close request for a window that a modal
/// window blocks, before the window sees it: the main window's close box
/// did nothing at all while a wizard was open. On X11 this filter sees the
/// request first (the WM_PROTOCOLS message carrying WM_DELETE_WINDOW) and,
/// while the window is blocked, hands it to the window as a close, whose
/// closeEvent then decides (during a run: asks whether to stop it).
class TBlockedCloseRelay : public QAbstractNativeEventFilter {
public:
    /// The atoms of the display the window is on: see `ForXcb`.
    TBlockedCloseRelay(QWidget& window, std::uint32_t protocolsAtom, std::uint32_t deleteWindowAtom);

    /// A relay for `window` when the application runs on X11; none else.
    static std::unique_ptr<TBlockedCloseRelay> ForXcb(QWidget& window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> window_;
    std::uint32_t protocolsAtom_;
    std::uint32_t deleteWindowAtom_;
};

}  // namespace stilbrook
