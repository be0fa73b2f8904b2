#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace stilbrook {

/// "Text": a long text or a binary value (as hexadecimal) of a result
/// grid's cell, read-only, shown modally.
class TTextViewerForm : public QDialog {
public:
    explicit TTextViewerForm(QWidget* parent, const QString& caption = QStringLiteral("Text"));

    void Execute(const QString& text);
    QString Text() const;

protected:
    QPlainTextEdit& Memo() { return *memo_; }

private:
    QPlainTextEdit* memo_ = nullptr;
};

}  // namespace stilbrook
