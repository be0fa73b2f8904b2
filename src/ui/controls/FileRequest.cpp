#include "ui/controls/FileRequest.h"

#include <QFileDialog>

namespace stilbrook {

std::string TFileRequest::AskInDialog(QWidget* parent) const {
    QFileDialog dialog(parent, Caption, Current, Filter);
    dialog.setDefaultSuffix(Suffix);
    if (Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!Current.isEmpty()) dialog.selectFile(Current);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first().toStdString();
}

}  // namespace stilbrook
