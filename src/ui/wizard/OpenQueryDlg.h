#pragma once

#include <memory>

#include "ui/wizard/WizardDlg.h"

namespace Ui {
class TOpenQueryDlg;
}

class QsciLexerSQL;

namespace stilbrook {

/// The query source page: an SQL editor and the query's first rows.
class TOpenQueryDlg : public TNextPageDlg {
public:
    TOpenQueryDlg();
    ~TOpenQueryDlg() override;

private:
    void SetUpEditor();

    std::unique_ptr<Ui::TOpenQueryDlg> ui_;
};

}  // namespace stilbrook
