#pragma once

#include <string>
#include <vector>

#include "platform/Object.h"

namespace stilbrook {

class TDBHelper;

/// The catalogue of the source database: schemas, tables, views and the
/// columns of a table. Every list returned belongs to the caller.
/// `CurrentSchema` and `CurrentTable` are set by the source tree and read by
/// the pages that offer a first choice; the dictionary never uses them itself.
class TDBDictionary : public TObject {
public:
    virtual std::string GetConnectionName() const = 0;
    virtual std::vector<std::string> GetSchemas() = 0;
    virtual std::string GetDefaultSchema() const = 0;
    virtual std::vector<std::string> GetTables(const std::string& schema) = 0;
    virtual std::vector<std::string> GetViews(const std::string& schema) = 0;
    /// "name=type" entries in column order.
    virtual std::vector<std::string> GetFieldTypes(const std::string& schema,
                                                   const std::string& table) = 0;

    /// The dialect of the connection's provider.
    virtual const TDBHelper& Helper() const = 0;
    /// "select * from " + the qualified name.
    std::string GetSelectAllSql(const std::string& schema, const std::string& table) const;

    const std::string& CurrentSchema() const { return currentSchema_; }
    void SetCurrentSchema(const std::string& schema) { currentSchema_ = schema; }
    const std::string& CurrentTable() const { return currentTable_; }
    void SetCurrentTable(const std::string& table) { currentTable_ = table; }

private:
    std::string currentSchema_;
    std::string currentTable_;
};

}  // namespace stilbrook
