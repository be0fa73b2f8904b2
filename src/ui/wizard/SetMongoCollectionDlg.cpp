#include "ui/wizard/SetMongoCollectionDlg.h"

#include <QHeaderView>

#include "ui_SetMongoCollectionDlg.h"

namespace stilbrook {

TSetMongoCollectionDlg::TSetMongoCollectionDlg()
    : TNextPageDlg(QStringLiteral("TSetMongoCollectionDlg")), ui_(std::make_unique<Ui::TSetMongoCollectionDlg>()) {
    ui_->setupUi(WorkArea());
    ui_->grdFields->horizontalHeader()->setStretchLastSection(true);
}

TSetMongoCollectionDlg::~TSetMongoCollectionDlg() = default;

}  // namespace stilbrook
