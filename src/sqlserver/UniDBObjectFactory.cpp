#include "sqlserver/UniDBObjectFactory.h"

#include "base/RttiUtil.h"
#include "sqlserver/DBConvertObjectFactory.h"
#include "sqlserver/DBHelper.h"
#include "sqlserver/DBLogon.h"
#include "sqlserver/DBTunnel.h"
#include "sqlserver/SqlServerRegistration.h"
#include "sqlserver/TableCreator.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniDBDictionary.h"
#include "sqlserver/UniSqlExecutor.h"

namespace stilbrook {

TUniDBObjectFactory::TUniDBObjectFactory(const std::string& kindName, std::unique_ptr<TDBTunnel> tunnel)
    : kind_(TDBConvertObjectFactory::ShortDatabaseName(kindName)) {
    RegisterSqlServerClasses();
    logon_ = std::make_unique<TDBLogon>(kind_, std::move(tunnel));
    dictionary_ = TRttiUtil::CreateAs<TUniDBDictionary>(ClassNameFor("DBDictionary"), "TUniDBDictionary");
    dictionary_->SetConnection(logon_->Connection());
    executor_ = std::make_unique<TUniSqlExecutor>(logon_->Connection());
}

TUniDBObjectFactory::~TUniDBObjectFactory() = default;

std::string TUniDBObjectFactory::ClassNameFor(const std::string& suffix) const {
    return TRttiUtil::QualifiedName(kind_ + suffix);
}

TDBDictionary& TUniDBObjectFactory::Dictionary() { return *dictionary_; }

TSqlExecutor& TUniDBObjectFactory::Executor() { return *executor_; }

TDBConnection& TUniDBObjectFactory::Connection() { return logon_->Connection(); }

std::unique_ptr<TDBHelper> TUniDBObjectFactory::NewHelper() const {
    return TRttiUtil::CreateAs<TDBHelper>(ClassNameFor("DBHelper"), "TDBHelper");
}

std::unique_ptr<TTableCreator> TUniDBObjectFactory::NewTableCreator() const {
    auto creator = TRttiUtil::CreateAs<TTableCreator>(ClassNameFor("TableCreator"), "TTableCreator");
    creator->Initialize();
    creator->SetExecutor(executor_.get());
    return creator;
}

}  // namespace stilbrook
