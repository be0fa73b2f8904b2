#include "ui/wizard/OpenTableDlg.h"

#include "ui_OpenTableDlg.h"

namespace stilbrook {

TOpenTableDlg::TOpenTableDlg() : TNextPageDlg(QStringLiteral("TOpenTableDlg")), ui_(std::make_unique<Ui::TOpenTableDlg>()) {
    ui_->setupUi(WorkArea());
}

TOpenTableDlg::~TOpenTableDlg() = default;

}  // namespace stilbrook
