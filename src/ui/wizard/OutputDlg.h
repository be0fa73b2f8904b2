#pragma once

#include <memory>

#include "ui/wizard/ConvertDlg.h"

namespace Ui {
class TOutputDlg;
}

namespace stilbrook {

/// The convert page of a one-source session: its progress and report.
class TOutputDlg : public TConvertDlg {
public:
    TOutputDlg();
    ~TOutputDlg() override;

private:
    std::unique_ptr<Ui::TOutputDlg> ui_;
};

}  // namespace stilbrook
