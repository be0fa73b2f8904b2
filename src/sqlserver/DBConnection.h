#pragma once

#include <string>
#include <utility>
#include <vector>

namespace stilbrook {

/// One column of a result as the data-access layer describes it.
struct TFieldDef {
    std::string Name;
    std::string FieldType;  ///< data-access type name, e.g. "ftString"
};

/// The open connection to the source database as the rest of the system sees it.
class TDBConnection {
public:
    virtual ~TDBConnection() = default;

    virtual bool IsConnected() const = 0;
    virtual std::string ProviderName() const = 0;
    virtual std::string DatabaseName() const = 0;
    /// Runs the statement and returns the names and field types of its
    /// result columns, fetching at most one row.
    virtual std::vector<TFieldDef> FetchFieldDefs(const std::string& sql) = 0;
};

}  // namespace stilbrook
