#include "app/WorkerServers.h"

#include "mongo/MongoConvertObjectFactory.h"
#include "mongo/MongoLogon.h"
#include "mongo/MongoObjectFactory.h"
#include "session/PellucorSessionObjectFactory.h"
#include "session/SessionServices.h"
#include "sqlserver/DBConvertObjectFactory.h"
#include "sqlserver/DBLogon.h"
#include "sqlserver/SSHConnection.h"
#include "sqlserver/UniDBObjectFactory.h"

namespace stilbrook {

TWorkerServers::TWorkerServers()
    : database_(std::make_unique<TUniDBObjectFactory>("MsSql", std::make_unique<TSSHConnection>())),
      readers_(std::make_unique<TDBConvertObjectFactory>()),
      mongo_(std::make_unique<TMongoObjectFactory>()),
      writers_(std::make_unique<TMongoConvertObjectFactory>()),
      sessions_(std::make_unique<TPellucorSessionObjectFactory>()) {
    readers_->SetConnection(&database_->Connection());
    writers_->SetConnection(&mongo_->Connection());
    sessions_->SetServices(TSessionServices(database_.get(), readers_.get(), mongo_.get(), writers_.get()));
}

TWorkerServers::~TWorkerServers() = default;

TServerLogon TWorkerServers::SourceLogon() {
    TUniDBObjectFactory* database = database_.get();
    return {[database](const std::string& file, const std::string& section) {
                return database->Logon().LogonFromIni(file, section);
            },
            [database](const TParamList& params) { return database->Logon().LogonFromParams(params); }};
}

TServerLogon TWorkerServers::TargetLogon() {
    TMongoObjectFactory* mongo = mongo_.get();
    return {[mongo](const std::string& file, const std::string& section) {
                return mongo->Logon().LogonFromIni(file, section);
            },
            [mongo](const TParamList& params) { return mongo->Logon().LogonFromParams(params); }};
}

}  // namespace stilbrook
