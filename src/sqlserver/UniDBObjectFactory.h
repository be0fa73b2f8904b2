#pragma once

#include <memory>
#include <string>

#include "sqlserver/DBObjectFactory.h"
#include "sqlserver/DBTunnel.h"

namespace stilbrook {

class TDBLogon;
class TSqlExecutor;
class TTableCreator;
class TUniDBDictionary;
class TUniSqlExecutor;

/// The source side's objects for one database kind, all bound to one
/// connection: the logon (which owns the connection), the dictionary and
/// the statement executor. The kind's classes are found by name:
/// "U" + K + suffix + ".T" + K + suffix, K the kind as `ShortDatabaseName`
/// gives it ("sql server" -> "MsSql") and suffix "DBDictionary", "DBHelper",
/// "DBLogonOption" or "TableCreator".
class TUniDBObjectFactory : public TDBObjectFactory {
public:
    /// Registers the SQL Server classes and builds the kind's objects.
    TUniDBObjectFactory(const std::string& kindName, std::unique_ptr<TDBTunnel> tunnel);
    ~TUniDBObjectFactory() override;

    std::string DatabaseType() const override { return kind_; }
    TDBDictionary& Dictionary() override;
    TDBLogon& Logon() { return *logon_; }
    TSqlExecutor& Executor();
    TDBConnection& Connection() override;
    std::unique_ptr<TDBHelper> NewHelper() const override;
    /// A new table creator of the kind, ready to use; the caller owns it.
    std::unique_ptr<TTableCreator> NewTableCreator() const;

    /// "U" + kind + suffix + ".T" + kind + suffix.
    std::string ClassNameFor(const std::string& suffix) const;

private:
    std::string kind_;
    std::unique_ptr<TDBLogon> logon_;
    std::unique_ptr<TUniDBDictionary> dictionary_;
    std::unique_ptr<TUniSqlExecutor> executor_;
};

}  // namespace stilbrook
