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

namespace {

/// A caption as the user reads it: "&Replace" is "Replace", "&&" one "&".
QString WithoutMnemonic(const QString& caption) {
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
        else if (caption[i] == u'&') continue;
        text += caption[i];
    }
    return text;
}

}  // namespace

std::vector<std::string> TQtRadioGroupControl::Items() const {
    // The items are values the pages store, not captions: the keyboard
    // mnemonic is no part of them.
    std::vector<std::string> items;
    for (QRadioButton* button : Buttons()) items.push_back(ToStdString(WithoutMnemonic(button->text())));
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
