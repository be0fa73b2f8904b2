#include "sqlserver/DBFacade.h"

#include "sqlserver/DBDictionary.h"
#include "sqlserver/DBLogon.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniDBObjectFactory.h"

namespace stilbrook {

bool TDBFacade::Logoff() {
    factory_.Logon().Disconnect();
    return !factory_.Connection().IsConnected();
}

bool TDBFacade::IsConnected() { return factory_.Connection().IsConnected(); }

std::string TDBFacade::GetConnectionName() { return factory_.Dictionary().GetConnectionName(); }

}  // namespace stilbrook
