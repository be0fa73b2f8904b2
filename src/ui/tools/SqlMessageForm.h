#pragma once

#include <QDialog>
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

    QString MessageText() const;
    bool IsError() const { return error_; }
    QString ServerMessage() const;
    QString SqlText() const;

private:
    QLabel* message_ = nullptr;
    QLabel* serverMessage_ = nullptr;
    QsciScintilla* editor_ = nullptr;
    bool error_ = false;
};

}  // namespace stilbrook
