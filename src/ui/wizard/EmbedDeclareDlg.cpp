#include "ui/wizard/EmbedDeclareDlg.h"

#include "ui_EmbedDeclareDlg.h"

namespace stilbrook {

TEmbedDeclareDlg::TEmbedDeclareDlg() : ui_(std::make_unique<Ui::TEmbedDeclareDlg>()), form_(this) {
    ui_->setupUi(this);
    // Made by the page's controller, not by a page: no parent widget.
    setWindowModality(Qt::ApplicationModal);
}

TEmbedDeclareDlg::~TEmbedDeclareDlg() = default;

}  // namespace stilbrook
