#pragma once

#include <memory>

#include "ui/wizard/WizardDlg.h"

namespace Ui {
class TOpenTableDlg;
}

namespace stilbrook {

/// The table source page: schema, table and the table's first rows.
class TOpenTableDlg : public TNextPageDlg {
public:
    TOpenTableDlg();
    ~TOpenTableDlg() override;

private:
    std::unique_ptr<Ui::TOpenTableDlg> ui_;
};

}  // namespace stilbrook
