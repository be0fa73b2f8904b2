#include "ui/query/TextViewerForm.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace stilbrook {

TTextViewerForm::TTextViewerForm(QWidget* parent, const QString& caption) : QDialog(parent) {
    setObjectName(QStringLiteral("TTextViewerForm"));
    setWindowTitle(caption);
    resize(720, 480);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("memText"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_, 1);
    layout->addWidget(buttons);
}

QString TTextViewerForm::Text() const { return memo_->toPlainText(); }

void TTextViewerForm::Execute(const QString& text) {
    memo_->setPlainText(text);
    exec();
}

}  // namespace stilbrook
