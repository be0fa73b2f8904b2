#pragma once

#include "ui/main/BatchFileCreateDlg.h"

namespace stilbrook {

class TLogonBatchFileCreator;

/// "Create Batch File" for a run that logs on from the session file: the
/// two panels name the source and the target logon (password masked), and
/// saving writes both logons into the session file before the script.
class TLogonBatchFileCreateDlg : public TBatchFileCreateDlg {
public:
    TLogonBatchFileCreateDlg(QWidget* parent, const TLogonBatchFileCreator& creator);
};

}  // namespace stilbrook
