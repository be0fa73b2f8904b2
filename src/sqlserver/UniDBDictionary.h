#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sqlserver/DBDictionary.h"

namespace stilbrook {

class TUniConnection;
class TUniQuery;

/// The catalogue answered through the SQL Server client layer: table and
/// view lists, the generic table description and the index lists, the
/// databases and the server version. Names placed inside catalogue
/// statements are always string literals made with `QuoteString`.
class TUniDBDictionary : public TDBDictionary {
public:
    TUniDBDictionary();
    ~TUniDBDictionary() override;

    /// Binds the dictionary to the connection (not owned) and creates the
    /// dialect of its provider by class name.
    void SetConnection(TUniConnection& connection);
    TUniConnection& Connection() const;
    std::string GetProviderName() const;
    /// False for file databases ("access", "sqlite", "dbf").
    bool IsServerDatabase() const;

    void GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info) override;
    std::vector<std::string> GetTables(const std::string& schema) override;
    std::vector<std::string> GetViews(const std::string& schema) override;
    std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema, const std::string& table) override;
    const TDBHelper& Helper() const override;

    /// The number between "Microsoft SQL Server" and the next "-" of
    /// "select @@version" (2000, 2005); 0 when no whole number stands there.
    int GetServerVersion();
    /// The version number in an answer of "select @@version".
    static int ParseServerVersion(const std::string& versionText);
    /// Every database of the server, system databases included.
    std::vector<std::string> GetDatabases();

    /// The type text of a column: decimal(p,s), varchar(n|MAX), char(n), or
    /// the type alone. `anyDecimal` also treats types that merely contain
    /// "decimal" or "numeric" as such.
    static std::string TypeText(const std::string& dataType, const std::string& precision,
                                const std::string& scale, const std::string& length, bool anyDecimal);

    TFirstValue ReadFirstValue(const std::string& sql) override;
    std::vector<std::string> ReadFirstColumn(const std::string& sql) override;
    std::vector<TColumnType> ReadColumnTypes(const std::string& sql) override;

protected:
    /// `text` as a string literal, its quotes doubled.
    std::string Literal(const std::string& text) const;
    void ForEachRow(const std::string& sql, const std::function<void(const TUniQuery& row)>& action);
    std::vector<std::string> ReadColumn(const std::string& sql, const std::string& field);

private:
    std::vector<std::string> GetTableNames(const std::string& schema, const std::string& type);

    TUniConnection* connection_ = nullptr;
    std::unique_ptr<TDBHelper> helper_;
};

}  // namespace stilbrook
