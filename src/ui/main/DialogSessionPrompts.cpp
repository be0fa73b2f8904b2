#include "ui/main/DialogSessionPrompts.h"

#include <QApplication>
#include <QMessageBox>

#include "app/LogonBatchFileCreator.h"
#include "ui/main/LogonBatchFileCreateDlg.h"
#include "ui/main/SessionSaveDlg.h"
#include "ui/controls/QtControl.h"

namespace stilbrook {

QWidget* TDialogSessionPrompts::ActiveWindow() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr ? modal : QApplication::activeWindow();
}

bool TDialogSessionPrompts::ConfirmYesNo(const std::string& text) {
    return QMessageBox::question(ActiveWindow(), QStringLiteral("Stilbrook"), ToQString(text),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

TSessionPrompts::TSaveAnswer TDialogSessionPrompts::AskSaveFile(const std::string& description,
                                                                const std::string& fileName,
                                                                const std::string& filter,
                                                                const std::string& extension) {
    TSessionSaveDlg dialog(ActiveWindow(), description, fileName, filter, extension);
    dialog.exec();
    return {dialog.Accepted(), dialog.FileName(), dialog.MakeBatchFile()};
}

void TDialogSessionPrompts::OpenBatchFileDialog(const std::string& sessionFile) {
    TLogonBatchFileCreator creator(sourceLogon_, targetLogon_);
    TLogonBatchFileCreateDlg dialog(ActiveWindow(), creator);
    if (!sessionFile.empty()) dialog.PresetSessionFile(sessionFile);
    dialog.Execute();
}

}  // namespace stilbrook
