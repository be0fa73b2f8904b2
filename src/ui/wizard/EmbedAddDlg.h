#pragma once

#include <QDialog>

#include <memory>

#include "platform/Object.h"
#include "ui/controls/WidgetForm.h"
#include "wizard/ModalForm.h"

namespace Ui {
class TEmbedAddDlg;
}

namespace stilbrook {

/// Add Embedded Table: the relationships the catalogue gives a table, one to take.
class TEmbedAddDlg : public QDialog, public TObject, public TModalForm {
public:
    TEmbedAddDlg();
    ~TEmbedAddDlg() override;

    TFormControls& Controls() override { return form_; }
    bool ShowModal() override { return exec() == QDialog::Accepted; }

private:
    std::unique_ptr<Ui::TEmbedAddDlg> ui_;
    TWidgetForm form_;
};

}  // namespace stilbrook
