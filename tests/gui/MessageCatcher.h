#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace stilbrook::test {

/// Answers the modal windows the code under test opens while it lives, as
/// a user would: message boxes are read (their texts kept in order) and
/// closed with `answer`; any other dialog is handed to `onDialog` once, and
/// closed with Cancel when it is still open afterwards.
class MessageCatcher {
public:
    using TDialogHandler = std::function<void(QDialog*)>;

    using TAnswerer = std::function<QMessageBox::StandardButton(const std::string& text)>;

    explicit MessageCatcher(QMessageBox::StandardButton answer = QMessageBox::Ok, TDialogHandler onDialog = {})
        : MessageCatcher([answer](const std::string&) { return answer; }, std::move(onDialog)) {}
    /// Answers each message box by its text.
    explicit MessageCatcher(TAnswerer answerer, TDialogHandler onDialog = {})
        : answerer_(std::move(answerer)), onDialog_(std::move(onDialog)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Catch(); });
        timer_.start();
    }

    std::vector<std::string> Texts;
    int Dialogs = 0;

private:
    void Catch() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            Texts.push_back(box->text().toStdString());
            QAbstractButton* button = box->button(answerer_(Texts.back()));
            if (button == nullptr) button = box->buttons().value(0);
            button->click();
            return;
        }
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (dialog == nullptr || dialog == handled_ || !onDialog_ || !dialog->isVisible()) return;
        // A dialog whose handler opened another one is modal again once that
        // one closes, while its handler still runs.
        if (std::find(running_.begin(), running_.end(), dialog) != running_.end()) return;
        // Only dialogs opened after the catcher was made; pages are modal too.
        if (dialog->property("stilbrookPage").toBool()) return;
        handled_ = dialog;
        ++Dialogs;
        // Not from this slot: a timer does not fire again while its own slot
        // runs, and the dialog may show message boxes this catcher answers.
        QTimer::singleShot(0, dialog, [this, dialog] {
            running_.push_back(dialog);
            onDialog_(dialog);
            std::erase(running_, dialog);
            if (dialog->isVisible()) dialog->reject();
        });
    }

    TAnswerer answerer_;
    TDialogHandler onDialog_;
    QPointer<QDialog> handled_;
    std::vector<QDialog*> running_;
    QTimer timer_;
};

}  // namespace stilbrook::test
