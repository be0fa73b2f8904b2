#pragma once

#include <memory>

#include "ui/wizard/WizardDlg.h"

namespace Ui {
class TSelectSourceDBSchemaDlg;
}

namespace stilbrook {

/// The first page of a many-table session: a schema and the tables to
/// include. It has no Back.
class TSelectSourceDBSchemaDlg : public TNextPageDlg {
public:
    TSelectSourceDBSchemaDlg();
    ~TSelectSourceDBSchemaDlg() override;

private:
    std::unique_ptr<Ui::TSelectSourceDBSchemaDlg> ui_;
};

}  // namespace stilbrook
