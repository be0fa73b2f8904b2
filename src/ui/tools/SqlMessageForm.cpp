#include "ui/tools/SqlMessageForm.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/EditorParts.h"

namespace stilbrook {

TSqlMessageForm::TSqlMessageForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TSqlMessageForm"));
    setWindowTitle(QStringLiteral("Sql Message"));
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("lblMessage"));
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    serverMessage_ = new QLabel(this);
    serverMessage_->setObjectName(QStringLiteral("lblServerMessage"));
    serverMessage_->setWordWrap(true);
    serverMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    serverMessage_->setStyleSheet(QStringLiteral("color: red"));
    serverMessage_->hide();
    editor_ = new QsciScintilla(this);
    editor_->setObjectName(QStringLiteral("edtSql"));
    SetUpCodeEditor(*editor_, new QsciLexerSQL);
    editor_->setReadOnly(true);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_);
    layout->addWidget(serverMessage_);
    layout->addWidget(editor_, 1);
    layout->addLayout(buttons);
    resize(720, 420);
}

TSqlMessageForm::~TSqlMessageForm() = default;

void TSqlMessageForm::SetMessage(const QString& message, bool error, const QString& sql,
                                 const QString& serverMessage) {
    error_ = error;
    message_->setText(message);
    message_->setStyleSheet(error ? QStringLiteral("color: red") : QString());
    serverMessage_->setText(serverMessage);
    serverMessage_->setVisible(!serverMessage.isEmpty());
    editor_->setReadOnly(false);
    editor_->setText(sql);
    editor_->setReadOnly(true);
}

void TSqlMessageForm::ShowMessage(const QString& message, bool error, const QString& sql,
                                  const QString& serverMessage) {
    SetMessage(message, error, sql, serverMessage);
    exec();
}

void TSqlMessageForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (centreOn_ != nullptr) move(centreOn_->window()->frameGeometry().center() - rect().center());
}

QString TSqlMessageForm::MessageText() const { return message_->text(); }

QString TSqlMessageForm::ServerMessage() const { return serverMessage_->text(); }

QString TSqlMessageForm::SqlText() const { return editor_->text(); }

}  // namespace stilbrook
