#include "ui/main/SessionSaveDlg.h"

#include <QFileDialog>
#include <QMessageBox>

#include "session/SessionFileChoice.h"
#include "ui/controls/QtControl.h"
#include "ui_SessionSaveDlg.h"

namespace stilbrook {
namespace {

/// "Description(*.ext)|*.ext" as a file dialog's name filter.
QString NameFilter(const std::string& filter) {
    const std::string::size_type bar = filter.find('|');
    return ToQString(bar == std::string::npos ? filter : filter.substr(0, bar));
}

}  // namespace

TSessionSaveDlg::TSessionSaveDlg(QWidget* parent, const std::string& description, const std::string& fileName,
                                 const std::string& filter, const std::string& extension)
    : QDialog(parent), ui_(std::make_unique<Ui::TSessionSaveDlg>()), filter_(filter), extension_(extension) {
    ui_->setupUi(this);
    ui_->lblSessionDesc->setText(ToQString(description));
    ui_->edtSessionFile->setText(ToQString(fileName));
    connect(ui_->btnSave, &QPushButton::clicked, this, [this] { Confirm(false); });
    connect(ui_->btnBatch, &QPushButton::clicked, this, [this] { Confirm(true); });
    connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->btnBrowse, &QToolButton::clicked, this, [this] { Browse(); });
}

TSessionSaveDlg::~TSessionSaveDlg() = default;

std::string TSessionSaveDlg::FileName() const { return ToStdString(ui_->edtSessionFile->text()); }

void TSessionSaveDlg::Confirm(bool makeBatchFile) {
    const TSessionFileChoice choice = TSessionFileChoice::Check(FileName(), extension_);
    if (!choice.FileName.empty()) ui_->edtSessionFile->setText(ToQString(choice.FileName));
    if (!choice.Accepted) {
        QMessageBox::information(this, windowTitle(), ToQString(choice.Message));
        ui_->edtSessionFile->setFocus();
        return;
    }
    accepted_ = true;
    makeBatchFile_ = makeBatchFile;
    accept();
}

void TSessionSaveDlg::Browse() {
    const QString chosen = QFileDialog::getSaveFileName(this, windowTitle(), ui_->edtSessionFile->text(),
                                                        NameFilter(filter_), nullptr, QFileDialog::DontConfirmOverwrite);
    if (!chosen.isEmpty()) ui_->edtSessionFile->setText(chosen);
}

}  // namespace stilbrook
