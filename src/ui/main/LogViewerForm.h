#pragma once

#include <QDialog>

#include <string>

class QPlainTextEdit;

namespace stilbrook {

/// "Log": the log lines kept in memory, newest at the end.
class TLogViewerForm : public QDialog {
public:
    explicit TLogViewerForm(QWidget* owner);

    /// Shows `text` modally, scrolled to its end.
    void Execute(const std::string& text);
    QString Text() const;

private:
    QPlainTextEdit* memo_ = nullptr;
};

}  // namespace stilbrook
