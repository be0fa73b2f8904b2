#pragma once

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class TPellucorInfoDlg;
}

namespace stilbrook {

/// "Database Information": the system and both servers' versions, with
/// Copy to put the text on the clipboard.
class TPellucorInfoDlg : public QDialog {
public:
    explicit TPellucorInfoDlg(QWidget* parent);
    ~TPellucorInfoDlg() override;

    /// Shows `info` (lines separated by "\r\n") modally.
    void Execute(const std::string& info);
    QString Text() const;

private:
    std::unique_ptr<Ui::TPellucorInfoDlg> ui_;
};

}  // namespace stilbrook
