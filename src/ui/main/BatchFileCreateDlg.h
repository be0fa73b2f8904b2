#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "ui/controls/FileRequest.h"

namespace Ui {
class TBatchFileCreateDlg;
}

class QLineEdit;

namespace stilbrook {

class TBatchOptions;
class TDialogLayout;
class TTaskScheduler;

/// "Create Batch File": the session file, the log file its run writes and
/// the sh script to write. "OK" writes the script and opens it in the text
/// editor; "Create && Schedule Task" writes it and schedules it in the task
/// window. Either keeps the dialog open with the options' message when a
/// check fails.
class TBatchFileCreateDlg : public QDialog {
public:
    TBatchFileCreateDlg(QWidget* parent, std::unique_ptr<TBatchOptions> options);
    ~TBatchFileCreateDlg() override;

    /// Browse buttons; a file dialog unless replaced.
    TChooseFileHook ChooseFile;
    /// Opens the written script in the user's text editor; xdg-open unless
    /// replaced.
    std::function<void(const std::string& file)> OpenInEditor;
    /// The scheduler "Create && Schedule Task" adds the task to; the user's
    /// crontab unless replaced.
    std::function<std::unique_ptr<TTaskScheduler>()> NewScheduler;

    /// Fills the session file and names the log and batch files after it.
    void PresetSessionFile(const std::string& sessionFile);
    /// Shows the dialog modally; true when a batch file was written.
    bool Execute();
    bool Accepted() const { return accepted_; }
    TBatchOptions& Options() { return *options_; }

    /// "OK".
    void CreateFile();
    /// "Create && Schedule Task".
    void CreateAndScheduleTask();

protected:
    Ui::TBatchFileCreateDlg& Form() { return *ui_; }
    void SetSessionFileCaption(const std::string& caption);

private:
    /// The edits into the options, checked and saved; false (after saying
    /// why) when a check fails.
    bool CheckAndSave();
    void Browse(QLineEdit& edit, const TFileRequest& request);
    void ConnectBrowseButtons();

    std::unique_ptr<Ui::TBatchFileCreateDlg> ui_;
    std::unique_ptr<TBatchOptions> options_;
    std::unique_ptr<TDialogLayout> layout_;
    bool accepted_ = false;
};

}  // namespace stilbrook
