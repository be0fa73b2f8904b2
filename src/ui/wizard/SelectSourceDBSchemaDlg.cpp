#include "ui/wizard/SelectSourceDBSchemaDlg.h"

#include <QHeaderView>

#include "ui_SelectSourceDBSchemaDlg.h"

namespace stilbrook {

TSelectSourceDBSchemaDlg::TSelectSourceDBSchemaDlg()
    : TNextPageDlg(QStringLiteral("TSelectSourceDBSchemaDlg"), false),
      ui_(std::make_unique<Ui::TSelectSourceDBSchemaDlg>()) {
    ui_->setupUi(WorkArea());
    ui_->grdTableList->horizontalHeader()->setStretchLastSection(true);
}

TSelectSourceDBSchemaDlg::~TSelectSourceDBSchemaDlg() = default;

}  // namespace stilbrook
