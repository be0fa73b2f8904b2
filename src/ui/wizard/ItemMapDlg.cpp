#include "ui/wizard/ItemMapDlg.h"

#include <QHeaderView>

#include "ui_ItemMapDlg.h"

namespace stilbrook {

TItemMapDlg::TItemMapDlg() : TNextPageDlg(QStringLiteral("TItemMapDlg")), ui_(std::make_unique<Ui::TItemMapDlg>()) {
    ui_->setupUi(WorkArea());
    QHeaderView* header = ui_->grdTables->horizontalHeader();
    header->setMinimumSectionSize(60);
    header->setDefaultSectionSize(260);
    header->setStretchLastSection(false);
}

TItemMapDlg::~TItemMapDlg() = default;

}  // namespace stilbrook
