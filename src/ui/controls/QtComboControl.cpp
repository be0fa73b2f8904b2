#include "ui/controls/QtComboControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace stilbrook {

/// Sees the click or key that opens the list before the combo does, so a
/// handler can refill the list the user is about to see.
class TQtComboControl::TDropDownWatcher : public QObject {
public:
    explicit TDropDownWatcher(TQtComboControl& control) : control_(control) {
        control.Widget()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == control_.Widget() && OpensList(*event)) {
            RunUserAction(control_.Widget(), [this] { control_.UserDroppedDown(); });
        }
        return false;
    }

private:
    static bool OpensList(const QEvent& event) {
        if (event.type() == QEvent::MouseButtonPress) {
            return static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton;
        }
        if (event.type() != QEvent::KeyPress) return false;
        const auto& key = static_cast<const QKeyEvent&>(event);
        bool alt = key.modifiers().testFlag(Qt::AltModifier);
        return key.key() == Qt::Key_F4 || (alt && (key.key() == Qt::Key_Down || key.key() == Qt::Key_Up));
    }

    TQtComboControl& control_;
};

TQtComboControl::~TQtComboControl() = default;

TQtComboControl::TQtComboControl(QComboBox* combo) : TQtControlOf(combo) {
    watcher_ = std::make_unique<TDropDownWatcher>(*this);
    QObject::connect(combo, &QComboBox::activated, combo, [this](int) { FireUserChange(); });
    if (QLineEdit* edit = combo->lineEdit()) {
        QObject::connect(edit, &QLineEdit::textEdited, combo, [this](const QString&) { FireUserChange(); });
    }
}

std::vector<std::string> TQtComboControl::Items() const {
    std::vector<std::string> items;
    for (int i = 0; i < Widget()->count(); ++i) items.push_back(ToStdString(Widget()->itemText(i)));
    return items;
}

void TQtComboControl::SetItems(const std::vector<std::string>& items) {
    QSignalBlocker block(Widget());
    const QString typed = Widget()->currentText();
    Widget()->clear();
    for (const std::string& item : items) Widget()->addItem(ToQString(item));
    Widget()->setCurrentIndex(-1);
    if (Widget()->isEditable()) Widget()->setEditText(typed);
}

void TQtComboControl::SetItemIndex(int index) {
    QSignalBlocker block(Widget());
    Widget()->setCurrentIndex(index);
}

void TQtComboControl::SetText(const std::string& text) {
    QSignalBlocker block(Widget());
    Widget()->setCurrentIndex(Widget()->findText(ToQString(text), Qt::MatchExactly));
    if (Widget()->isEditable()) Widget()->setEditText(ToQString(text));
}

}  // namespace stilbrook
