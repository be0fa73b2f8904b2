#include "ui/main/LogViewerForm.h"

#include <QPlainTextEdit>
#include <QScrollBar>

namespace stilbrook {

TLogViewerForm::TLogViewerForm(QWidget* owner) : TTextViewerForm(owner, QStringLiteral("Log")) {
    setObjectName(QStringLiteral("TLogViewerForm"));
    resize(900, 560);
    // Log lines read best unbroken, scrolled sideways.
    Memo().setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo().setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void TLogViewerForm::Execute(const std::string& text) {
    QString lines = QString::fromStdString(text);
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo().setPlainText(lines);
    // The newest lines are what the user came for.
    QMetaObject::invokeMethod(this, [this] {
        Memo().verticalScrollBar()->setValue(Memo().verticalScrollBar()->maximum());
    }, Qt::QueuedConnection);
    exec();
}

}  // namespace stilbrook
