#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <string>
#include <vector>

namespace stilbrook::test {

/// Answers the message boxes the code under test shows while it lives, as
/// a user would read and close them, and keeps their texts in order.
class MessageCatcher {
public:
    /// `answer` is the button pressed (OK for information boxes).
    explicit MessageCatcher(QMessageBox::StandardButton answer = QMessageBox::Ok) : answer_(answer) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Catch(); });
        timer_.start();
    }

    std::vector<std::string> Texts;

private:
    void Catch() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        Texts.push_back(box->text().toStdString());
        QAbstractButton* button = box->button(answer_);
        if (button == nullptr) button = box->buttons().value(0);
        button->click();
    }

    QMessageBox::StandardButton answer_;
    QTimer timer_;
};

}  // namespace stilbrook::test
