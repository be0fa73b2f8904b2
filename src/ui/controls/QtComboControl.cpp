#include "ui/controls/QtComboControl.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace stilbrook {

TQtComboControl::TQtComboControl(QComboBox* combo) : TQtControlOf(combo) {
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
