#include "ui/wizard/EmbedAddDlg.h"

#include <QHeaderView>

#include "ui_EmbedAddDlg.h"

namespace stilbrook {

TEmbedAddDlg::TEmbedAddDlg() : ui_(std::make_unique<Ui::TEmbedAddDlg>()), form_(this) {
    ui_->setupUi(this);
    // Made by the page's controller, not by a page: no parent widget.
    setWindowModality(Qt::ApplicationModal);
    ui_->grdRelations->horizontalHeader()->setStretchLastSection(true);
    ui_->grdRelations->horizontalHeader()->setDefaultSectionSize(170);
    ui_->grdRelations->verticalHeader()->setVisible(false);
}

TEmbedAddDlg::~TEmbedAddDlg() = default;

}  // namespace stilbrook
