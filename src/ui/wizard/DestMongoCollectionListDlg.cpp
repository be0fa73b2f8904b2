#include "ui/wizard/DestMongoCollectionListDlg.h"

#include "ui_DestMongoCollectionListDlg.h"

namespace stilbrook {

TDestMongoCollectionListDlg::TDestMongoCollectionListDlg()
    : TNextPageDlg(QStringLiteral("TDestMongoCollectionListDlg")),
      ui_(std::make_unique<Ui::TDestMongoCollectionListDlg>()) {
    ui_->setupUi(WorkArea());
}

TDestMongoCollectionListDlg::~TDestMongoCollectionListDlg() = default;

}  // namespace stilbrook
