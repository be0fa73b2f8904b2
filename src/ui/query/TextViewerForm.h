#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace stilbrook {

/// "Text": a long text or a binary value (as hexadecimal) of a result
/// grid's cell, read-only, shown modally.
class TTextViewerForm : public QDialog {
public:
    explicit TTextViewerForm(QWidget* parent);

    void Execute(const QString& text);
    QString Text() const;

private:
    QPlainTextEdit* memo_ = nullptr;
};

}  // namespace stilbrook
