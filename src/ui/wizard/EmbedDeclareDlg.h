#pragma once

#include <QDialog>

#include <memory>

#include "platform/Object.h"
#include "ui/controls/WidgetForm.h"
#include "wizard/ModalForm.h"

namespace Ui {
class TEmbedDeclareDlg;
}

namespace stilbrook {

/// Declare Embedded Table: a table and the columns of its join, named by hand.
class TEmbedDeclareDlg : public QDialog, public TObject, public TModalForm {
public:
    TEmbedDeclareDlg();
    ~TEmbedDeclareDlg() override;

    TFormControls& Controls() override { return form_; }
    bool ShowModal() override { return exec() == QDialog::Accepted; }

private:
    std::unique_ptr<Ui::TEmbedDeclareDlg> ui_;
    TWidgetForm form_;
};

}  // namespace stilbrook
