#pragma once

#include <QDialog>

#include <memory>

#include "platform/Object.h"
#include "ui/controls/WidgetForm.h"
#include "wizard/ModalForm.h"

namespace Ui {
class TMapFieldsDlg;
}

namespace stilbrook {

/// Map Fields: which columns of one table go to which fields of its collection.
class TMapFieldsDlg : public QDialog, public TObject, public TModalForm {
public:
    TMapFieldsDlg();
    ~TMapFieldsDlg() override;

    TFormControls& Controls() override { return form_; }
    bool ShowModal() override { return exec() == QDialog::Accepted; }

private:
    std::unique_ptr<Ui::TMapFieldsDlg> ui_;
    TWidgetForm form_;
};

}  // namespace stilbrook
