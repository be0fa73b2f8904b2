#include "ui/wizard/MapFieldsDlg.h"

#include <QHeaderView>

#include "ui_MapFieldsDlg.h"

namespace stilbrook {

TMapFieldsDlg::TMapFieldsDlg() : ui_(std::make_unique<Ui::TMapFieldsDlg>()), form_(this) {
    ui_->setupUi(this);
    // Owned by the wizard's mapper, not by a page: no parent widget.
    setWindowModality(Qt::ApplicationModal);
    ui_->grdFields->horizontalHeader()->setStretchLastSection(true);
}

TMapFieldsDlg::~TMapFieldsDlg() = default;

}  // namespace stilbrook
