#pragma once

#include <memory>
#include <stdexcept>

#include "base/ParamList.h"
#include "e2e/E2eServers.h"
#include "sqlserver/DBConvertObjectFactory.h"
#include "mongo/MongoConvertObjectFactory.h"
#include "mongo/MongoGlobalStore.h"
#include "mongo/MongoLogon.h"
#include "mongo/MongoObjectFactory.h"
#include "parsing/ParsingRegistration.h"
#include "session/ConvertGlobalStore.h"
#include "session/PellucorSessionObjectFactory.h"
#include "sqlserver/DBGlobalStore.h"
#include "sqlserver/DBLogon.h"
#include "sqlserver/DBLogonOption.h"
#include "mongo/MongoLogonOption.h"
#include "sqlserver/SSHConnection.h"
#include "sqlserver/UniDBObjectFactory.h"
#include "support/IsolatedUserDirs.h"
#include "ui/wizard/WizardPageRegistration.h"

namespace stilbrook::test {

/// The application's object factories logged on to both test servers and
/// published as the application publishes them, in a private home.
class GuiLogon {
public:
    static constexpr const char* kMongoDatabase = "shop";

    explicit GuiLogon(const E2eServers& servers) {
        RegisterParsingClasses();
        RegisterWizardPages();
        auto database = std::make_unique<TUniDBObjectFactory>("MsSql", std::make_unique<TSSHConnection>());
        dbConvert_.SetConnection(&database->Connection());
        mongoConvert_.SetConnection(&mongo_.Connection());
        TParamList params(servers.LogonParams("DemoShop", kMongoDatabase));
        if (!database->Logon().LogonFromParams(params)) throw std::runtime_error("no logon to SQL Server");
        if (!mongo_.Logon().LogonFromParams(params)) throw std::runtime_error("no logon to MongoDB");
        database_ = std::move(database);
        TDBGlobalStore::DBObjectFactory().Set(database_.get());
        TMongoGlobalStore::MongoObjectFactory().Set(&mongo_);
        factory_.SetServices(TSessionServices(database_.get(), &dbConvert_, &mongo_, &mongoConvert_));
        TConvertGlobalStore::SessionObjectFactory().Set(&factory_);
    }

    ~GuiLogon() {
        TConvertGlobalStore::SessionObjectFactory().Set(nullptr);
        TDBGlobalStore::DBObjectFactory().Set(nullptr);
        TMongoGlobalStore::MongoObjectFactory().Set(nullptr);
    }

    TLogonOption* SourceLogonOption() { return &database_->Logon().Options(); }
    TLogonOption* TargetLogonOption() { return &mongo_.Logon().Options(); }
    const IsolatedUserDirs& Dirs() const { return dirs_; }

private:
    IsolatedUserDirs dirs_;
    TDBConvertObjectFactory dbConvert_;
    TMongoObjectFactory mongo_;
    TMongoConvertObjectFactory mongoConvert_;
    std::unique_ptr<TUniDBObjectFactory> database_;
    TPellucorSessionObjectFactory factory_;
};

}  // namespace stilbrook::test
