#pragma once

#include <memory>

#include "ui/wizard/WizardDlg.h"

namespace Ui {
class TItemMapDlg;
}

namespace stilbrook {

/// The item map page: the collection of each chosen table and its fields.
class TItemMapDlg : public TNextPageDlg {
public:
    TItemMapDlg();
    ~TItemMapDlg() override;

private:
    std::unique_ptr<Ui::TItemMapDlg> ui_;
};

}  // namespace stilbrook
