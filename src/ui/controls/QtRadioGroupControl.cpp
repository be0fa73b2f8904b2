#include "ui/controls/QtRadioGroupControl.h"

#include <QSignalBlocker>

namespace stilbrook {

TQtRadioGroupControl::TQtRadioGroupControl(QGroupBox* group) : TQtControlOf(group) {
    for (QRadioButton* button : Buttons()) {
        QObject::connect(button, &QRadioButton::clicked, group, [this](bool) { FireUserChange(); });
    }
}

QList<QRadioButton*> TQtRadioGroupControl::Buttons() const {
    return Widget()->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
}

std::vector<std::string> TQtRadioGroupControl::Items() const {
    std::vector<std::string> items;
    for (QRadioButton* button : Buttons()) items.push_back(ToStdString(button->text()));
    return items;
}

int TQtRadioGroupControl::ItemIndex() const {
    const QList<QRadioButton*> buttons = Buttons();
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isChecked()) return i;
    }
    return -1;
}

void TQtRadioGroupControl::SetItemIndex(int index) {
    const QList<QRadioButton*> buttons = Buttons();
    for (int i = 0; i < buttons.size(); ++i) {
        QSignalBlocker block(buttons[i]);
        buttons[i]->setAutoExclusive(false);
        buttons[i]->setChecked(i == index);
        buttons[i]->setAutoExclusive(true);
    }
}

}  // namespace stilbrook
