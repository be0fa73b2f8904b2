#include "ui/wizard/SimpleSummaryDlg.h"

#include <QFileDialog>
#include <QFontDatabase>

#include "ui/controls/QtLineEditControl.h"
#include "ui_SimpleSummaryDlg.h"

namespace stilbrook {

TSimpleSummaryDlg::TSimpleSummaryDlg()
    : TNextPageDlg(QStringLiteral("TSimpleSummaryDlg")), ui_(std::make_unique<Ui::TSimpleSummaryDlg>()) {
    ui_->setupUi(WorkArea());
    ui_->memPreview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(ui_->btnLogFile, &QToolButton::clicked, this, [this] { BrowseLogFile(); });
}

TSimpleSummaryDlg::~TSimpleSummaryDlg() = default;

void TSimpleSummaryDlg::BrowseLogFile() {
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Log File"), ui_->edtLogFile->text(),
                                                        QStringLiteral("Log files (*.log);;All files (*)"), nullptr,
                                                        QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty()) return;
    Controls().Required<TQtLineEditControl>("edtLogFile").UserChose(ToStdString(chosen));
}

}  // namespace stilbrook
