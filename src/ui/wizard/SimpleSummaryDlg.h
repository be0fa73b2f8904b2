#pragma once

#include <memory>

#include "ui/wizard/WizardDlg.h"

namespace Ui {
class TSimpleSummaryDlg;
}

namespace stilbrook {

/// The summary page: what the session will do, its first documents as the
/// run would store them, which rows, how many errors to allow, how many
/// tables scheduled runs load at once (tables into collections only),
/// whether each collection is compared with its source, and the log file;
/// Next runs it.
class TSimpleSummaryDlg : public TNextPageDlg {
public:
    TSimpleSummaryDlg();
    ~TSimpleSummaryDlg() override;

private:
    void BrowseLogFile();

    std::unique_ptr<Ui::TSimpleSummaryDlg> ui_;
};

}  // namespace stilbrook
