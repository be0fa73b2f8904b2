#include "ui/wizard/OutputAllDlg.h"

#include "ui_OutputAllDlg.h"

namespace stilbrook {

TOutputAllDlg::TOutputAllDlg() : TConvertDlg(QStringLiteral("TOutputAllDlg")), ui_(std::make_unique<Ui::TOutputAllDlg>()) {
    ui_->setupUi(WorkArea());
}

TOutputAllDlg::~TOutputAllDlg() = default;

}  // namespace stilbrook
