#pragma once

#include <memory>

#include "ui/wizard/ConvertDlg.h"

namespace Ui {
class TOutputAllDlg;
}

namespace stilbrook {

/// The convert page of a many-table session: the table being converted on
/// the first bar, the progress over all tables on the second.
class TOutputAllDlg : public TConvertDlg {
public:
    TOutputAllDlg();
    ~TOutputAllDlg() override;

private:
    std::unique_ptr<Ui::TOutputAllDlg> ui_;
};

}  // namespace stilbrook
