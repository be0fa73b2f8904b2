#include "ui/main/LogonBatchFileCreateDlg.h"

#include "app/BatchOptions.h"
#include "app/LogonBatchFileCreator.h"
#include "ui/controls/QtControl.h"
#include "ui_BatchFileCreateDlg.h"

namespace stilbrook {

TLogonBatchFileCreateDlg::TLogonBatchFileCreateDlg(QWidget* parent, const TLogonBatchFileCreator& creator)
    : TBatchFileCreateDlg(parent, creator.CreateOptions()) {
    SetSessionFileCaption(creator.SessionFileCaption());
    Form().lblSourceDBType->setText(ToQString(creator.SourceDBType()));
    Form().lblSourceDBOptionString->setText(ToQString(creator.SourceDBOptionString()).trimmed());
    Form().lblDestDBType->setText(ToQString(creator.TargetDBType()));
    Form().lblDestDBOptionString->setText(ToQString(creator.TargetDBOptionString()).trimmed());
    // A run without a logon of that side has nothing to show in its panel.
    Form().pnlSource->setVisible(creator.SourceLogonOption != nullptr);
    Form().pnlDest->setVisible(creator.TargetLogonOption != nullptr);
}

}  // namespace stilbrook
