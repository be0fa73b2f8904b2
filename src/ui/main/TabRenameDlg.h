#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace stilbrook {

/// "Rename Tab Name": the current caption and an edit for the new one.
class TTabRenameDlg : public QDialog {
public:
    explicit TTabRenameDlg(QWidget* parent);

    /// Shows the dialog for `current`; answers the trimmed new name, or an
    /// empty text when the user cancelled or left only blanks.
    QString Ask(const QString& current);

private:
    QLabel* current_ = nullptr;
    QLineEdit* name_ = nullptr;
};

}  // namespace stilbrook
