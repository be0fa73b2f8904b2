#include "sqlserver/SqlServerRegistration.h"

#include "base/RttiUtil.h"
#include "sqlserver/MsSqlDBDictionary.h"
#include "sqlserver/MsSqlDBHelper.h"
#include "sqlserver/MsSqlDBLogonOption.h"
#include "sqlserver/MsSqlTableCreator.h"

namespace stilbrook {

void RegisterSqlServerClasses() {
    TRttiUtil::RegisterClass<TMsSqlDBDictionary>();
    TRttiUtil::RegisterClass<TMsSqlDBHelper>();
    TRttiUtil::RegisterClass<TMsSqlDBLogonOption>();
    TRttiUtil::RegisterClass<TMsSqlTableCreator>();
}

}  // namespace stilbrook
