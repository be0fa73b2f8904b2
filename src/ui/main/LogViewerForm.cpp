#include "ui/main/LogViewerForm.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace stilbrook {

TLogViewerForm::TLogViewerForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TLogViewerForm"));
    setWindowTitle(QStringLiteral("Log"));
    resize(900, 560);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("memLog"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_, 1);
    layout->addWidget(buttons);
}

QString TLogViewerForm::Text() const { return memo_->toPlainText(); }

void TLogViewerForm::Execute(const std::string& text) {
    QString lines = QString::fromStdString(text);
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memo_->setPlainText(lines);
    memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
    exec();
}

}  // namespace stilbrook
