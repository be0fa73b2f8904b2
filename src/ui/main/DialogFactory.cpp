/*
 * Opens the dialogs and outside programs that the main window's menus ask for. Most dialogs are
 * built on the stack with the main window as owner and last for one call; the update check is the
 * exception, as it answers later through a callback. Files, links and mail all leave through the
 * replaceable OpenWithDesktop function, and files are first tested for existence so that a missing
 * one gives a message.
 */
#include "ui/main/DialogFactory.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>

#include <filesystem>

#include "Version.h"
#include "app/App.h"
#include "app/AppSettings.h"
#include "app/HelpFile.h"
#include "app/ProductLinks.h"
#include "app/TaskScheduler.h"
#include "log/MemoryLogAppender.h"
#include "platform/UserFolders.h"
#include "ui/main/LogViewerForm.h"
#include "ui/main/MainForm.h"
#include "ui/main/PellucorInfoDlg.h"
#include "ui/main/ScheduledTasksDlg.h"
#include "ui/main/StartTaskDlg.h"
#include "ui/main/UpdateCheck.h"

namespace stilbrook {

TDialogFactory::TDialogFactory(TMainForm& main) : main_(main) {
    // Without an application instance the text is empty rather than an error.
    SystemInfo = [] { return TApp::HasInstance() ? TApp::Instance().GetSystemInfo() : std::string(); };
    OpenWithDesktop = [](const std::string& target) {
        // Started detached, so the opened program neither blocks this one nor ends with it.
        QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(target)});
    };
}

void TDialogFactory::ShowStartDialogOnce() {
    // With the setting off the flag stays false, so StartDialogShown tells whether this path has
    // opened the dialog, not whether it was asked to.
    if (startShown_ || !TAppSettings::ShowLaunch()) return;
    startShown_ = true;
    ShowStartDialog();
}

void TDialogFactory::ShowStartDialog() {
    TStartTaskDlg dialog(main_);
    dialog.Execute();
}

void TDialogFactory::ShowDatabaseInformation() {
    TPellucorInfoDlg dialog(&main_);
    dialog.Execute(SystemInfo());
}

void TDialogFactory::ShowLog() {
    TLogViewerForm viewer(&main_);
    viewer.Execute(DebugLog().GetText());
}

void TDialogFactory::ShowAbout() {
    QMessageBox::about(&main_, QStringLiteral("About Stilbrook"),
                       QStringLiteral("<h3>Stilbrook %1</h3>"
                                      "<p>Moves data from Microsoft SQL Server into MongoDB: every value with "
                                      "its column's type, every row accounted for.</p>"
                                      "<p><a href=\"%2\">%2</a><br>%3</p><p>Built with Qt %4.</p>")
                           .arg(QString::fromLatin1(kVersion), QString::fromLatin1(TProductLinks::kHomepage),
                                QString::fromLatin1(TProductLinks::kSupportEmail), QString::fromLatin1(qVersion())));
}

void TDialogFactory::CheckUpdate() {
    // On the heap, because the answer comes after this method has returned; as a child of the main
    // window it also goes if the window closes first.
    auto* check = new TUpdateCheck(&main_);
    // Override cursors stack in Qt, so this one needs exactly one restore, which the callback does
    // before its message box opens.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    check->Start([this, check](const TUpdateCheck::TAnswer& answer) {
        QApplication::restoreOverrideCursor();
        // The callback is called on behalf of this object, so deletion waits for the event loop
        // instead of happening under the running call.
        check->deleteLater();
        QMessageBox::information(&main_, QStringLiteral("Check Update"), answer.Text);
    });
}

void TDialogFactory::ShowScheduledTasks() {
    TScheduledTasksDlg dialog(&main_);
    dialog.exec();
}

void TDialogFactory::OpenFileIfExists(const std::string& path, const std::string& missing) {
    if (!std::filesystem::exists(path)) {
        QMessageBox::information(&main_, QStringLiteral("Stilbrook"), QString::fromStdString(missing));
        return;
    }
    OpenWithDesktop(path);
}

void TDialogFactory::OpenHelp() {
    const std::string page = THelpFile::Contents();
    OpenFileIfExists(page, "The help is not installed: " + page + " is missing.");
}

void TDialogFactory::OpenExceptionFile() {
    // The graphical run writes it into the folder named after the program.
    const std::string appName = TApp::HasInstance() ? TApp::Instance().AppName()
                                                    : TApp::AppNameFromPath(TApp::ProgramPath());
    // The file name is appended without a separator, so the folder must already end in one.
    const std::string file = ProductDataFolder(appName) + "exception.log";
    OpenFileIfExists(file, "No exception has been logged: " + file + " does not exist.");
}

void TDialogFactory::OpenHomepage() { OpenWithDesktop(TProductLinks::kHomepage); }

void TDialogFactory::WriteSupportEmail() {
    // The subject is part of a URI, where a space has to be written as %20.
    OpenWithDesktop(std::string("mailto:") + TProductLinks::kSupportEmail + "?subject=Stilbrook%20" + kVersion);
}

}  // namespace stilbrook
