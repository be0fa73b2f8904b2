#include "ui/wizard/WizardPageRegistration.h"

#include "base/RttiUtil.h"
#include "ui/wizard/DestMongoCollectionListDlg.h"
#include "ui/wizard/EmbedAddDlg.h"
#include "ui/wizard/EmbedDeclareDlg.h"
#include "ui/wizard/EmbedDlg.h"
#include "ui/wizard/ItemMapDlg.h"
#include "ui/wizard/MapFieldsDlg.h"
#include "ui/wizard/OpenQueryDlg.h"
#include "ui/wizard/OpenTableDlg.h"
#include "ui/wizard/OutputAllDlg.h"
#include "ui/wizard/OutputDlg.h"
#include "ui/wizard/SelectSourceDBSchemaDlg.h"
#include "ui/wizard/SetMongoCollectionDlg.h"
#include "ui/wizard/SimpleSummaryDlg.h"

namespace stilbrook {

void RegisterWizardPages() {
    TRttiUtil::RegisterClass<TOpenTableDlg>();
    TRttiUtil::RegisterClass<TOpenQueryDlg>();
    TRttiUtil::RegisterClass<TSetMongoCollectionDlg>();
    TRttiUtil::RegisterClass<TSimpleSummaryDlg>();
    TRttiUtil::RegisterClass<TOutputDlg>();
    TRttiUtil::RegisterClass<TSelectSourceDBSchemaDlg>();
    TRttiUtil::RegisterClass<TOutputAllDlg>();
    TRttiUtil::RegisterClass<TDestMongoCollectionListDlg>();
    TRttiUtil::RegisterClass<TItemMapDlg>();
    TRttiUtil::RegisterClass<TMapFieldsDlg>();
    TRttiUtil::RegisterClass<TEmbedDlg>();
    TRttiUtil::RegisterClass<TEmbedAddDlg>();
    TRttiUtil::RegisterClass<TEmbedDeclareDlg>();
}

}  // namespace stilbrook
