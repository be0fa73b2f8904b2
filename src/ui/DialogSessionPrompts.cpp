#include "ui/DialogSessionPrompts.h"

#include <QApplication>
#include <QMessageBox>

#include "app/LogonBatchFileCreator.h"
#include "app/LogonBatchOptions.h"
#include "ui/SessionSaveDlg.h"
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
    std::unique_ptr<TLogonBatchOptions> options = creator.CreateLogonOptions();
    options->PresetSessionFile(sessionFile);
    if (!options->Validate()) {
        QMessageBox::warning(ActiveWindow(), QStringLiteral("Stilbrook"), ToQString(options->ErrorMessage));
        return;
    }
    options->Save();
    QMessageBox::information(ActiveWindow(), QStringLiteral("Stilbrook"),
                             ToQString("Batch file saved: " + options->BatchFile));
}

}  // namespace stilbrook
