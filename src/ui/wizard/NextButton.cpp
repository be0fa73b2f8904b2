#include "ui/wizard/NextButton.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>

#include <optional>

#include "log/Log.h"
#include "log/Logger.h"

namespace stilbrook {
namespace {

/// The last press that acted on a Next, in the pointer's own clock. One
/// pointer serves every page of every wizard, so its time is shared.
std::optional<quint64> lastActingPress;

bool WithinDoubleClick(quint64 timestamp) {
    if (!lastActingPress || timestamp < *lastActingPress) return false;
    const auto interval = static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    return timestamp - *lastActingPress < interval;
}

}  // namespace

TNextButton::TNextButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

bool TNextButton::IsRepeatedEnter(const QKeyEvent& event) {
    return event.isAutoRepeat() && (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter);
}

void TNextButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (WithinDoubleClick(event->timestamp())) {
            TLog::GetLogger().Debug("Next: a press within the double-click time of the last one is dropped");
            event->accept();
            return;
        }
        lastActingPress = event->timestamp();
    }
    QPushButton::mousePressEvent(event);
}

void TNextButton::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void TNextButton::keyPressEvent(QKeyEvent* event) {
    if (IsRepeatedEnter(*event)) {
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

}  // namespace stilbrook
