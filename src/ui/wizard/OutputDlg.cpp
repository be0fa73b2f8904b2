#include "ui/wizard/OutputDlg.h"

#include "ui_OutputDlg.h"

namespace stilbrook {

TOutputDlg::TOutputDlg() : TConvertDlg(QStringLiteral("TOutputDlg")), ui_(std::make_unique<Ui::TOutputDlg>()) {
    ui_->setupUi(WorkArea());
}

TOutputDlg::~TOutputDlg() = default;

}  // namespace stilbrook
