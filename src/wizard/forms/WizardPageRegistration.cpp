#include "wizard/forms/WizardPageRegistration.h"

#include "base/RttiUtil.h"
#include "wizard/forms/DestMongoCollectionListDlg.h"
#include "wizard/forms/ItemMapDlg.h"
#include "wizard/forms/MapFieldsDlg.h"
#include "wizard/forms/OpenQueryDlg.h"
#include "wizard/forms/OpenTableDlg.h"
#include "wizard/forms/OutputAllDlg.h"
#include "wizard/forms/OutputDlg.h"
#include "wizard/forms/SelectSourceDBSchemaDlg.h"
#include "wizard/forms/SetMongoCollectionDlg.h"
#include "wizard/forms/SimpleSummaryDlg.h"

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
}

}  // namespace stilbrook
