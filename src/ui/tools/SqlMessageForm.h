#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QsciScintilla;

namespace stilbrook {

/// "Sql Message": what became of a statement, above the statement itself
/// in a highlighted, read-only editor. The message is black, or red when it
/// reports an error; a server's own message, when there is one, stands
/// below it in red.
class TSqlMessageForm : public QDialog {
public:
    explicit TSqlMessageForm(QWidget* parent = nullptr);
    ~TSqlMessageForm() override;

    /// Fills the form and shows it modally.
    void ShowMessage(const QString& message, bool error, const QString& sql, const QString& serverMessage = {});
    /// Fills the form without showing it.
    void SetMessage(const QString& message, bool error, const QString& sql, const QString& serverMessage = {});

    /// The window the form is shown over (the main window); else its parent.
    void CentreOn(QWidget* window) { centreOn_ = window; }

    QString MessageText() const;
    bool IsError() const { return error_; }
    QString ServerMessage() const;
    QString SqlText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QWidget> centreOn_;
    QLabel* message_ = nullptr;
    QLabel* serverMessage_ = nullptr;
    QsciScintilla* editor_ = nullptr;
    bool error_ = false;
};

}  // namespace stilbrook
