#pragma once

#include <functional>
#include <string>

namespace stilbrook {

class TMainForm;

/// Opens the main window's dialogs that belong to no connection: the start
/// dialog (at most once per run at start-up, and only when the user has not
/// turned it off), the log, the help and the maker's links, the about box
/// and the update check, the scheduled tasks and the database information.
class TDialogFactory {
public:
    explicit TDialogFactory(TMainForm& main);

    /// The text of Database Information; the application's system
    /// information unless replaced.
    std::function<std::string()> SystemInfo;
    /// Opens a file or address with the desktop's program for it.
    std::function<void(const std::string& target)> OpenWithDesktop;

    void ShowStartDialogOnce();
    void ShowStartDialog();
    void ShowDatabaseInformation();
    void ShowLog();
    void ShowAbout();
    void CheckUpdate();
    void ShowScheduledTasks();
    void OpenHelp();
    /// The "exception.log" the graphical run writes.
    void OpenExceptionFile();
    void OpenHomepage();
    void WriteSupportEmail();

    bool StartDialogShown() const { return startShown_; }

private:
    void OpenFileIfExists(const std::string& path, const std::string& missing);

    TMainForm& main_;
    bool startShown_ = false;
};

}  // namespace stilbrook
