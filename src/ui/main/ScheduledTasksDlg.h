#pragma once

#include <QDialog>

#include <memory>

class QTreeWidget;

namespace stilbrook {

class TTaskScheduler;

/// "Scheduled Tasks": the crontab lines this program wrote, each a session
/// run on a schedule, with Refresh and Delete.
class TScheduledTasksDlg : public QDialog {
public:
    /// Over the current user's crontab unless another scheduler is given.
    explicit TScheduledTasksDlg(QWidget* parent, std::unique_ptr<TTaskScheduler> scheduler = nullptr);
    ~TScheduledTasksDlg() override;

    void Refresh();
    /// Deletes the selected task after asking.
    void DeleteSelected();
    QTreeWidget& List() { return *list_; }

private:
    std::unique_ptr<TTaskScheduler> scheduler_;
    QTreeWidget* list_ = nullptr;
};

}  // namespace stilbrook
