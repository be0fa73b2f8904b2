#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/DataReader.h"

namespace stilbrook {

class TDBConnection;

/// What every database reader shares: the statement it runs, the table or
/// query it reads, the row count and the column names of the result.
class TDBReader : public TDataReader {
public:
    std::int64_t GetTotalRows() const override { return totalRows_; }
    int GetColumnCount() const override { return static_cast<int>(columnNames_.size()); }
    /// A statement whose rows could not be counted is read to its end.
    bool IsTotalUnknown() const override { return totalRows_ < 0; }
    /// "From Query: " + the statement (a long one shortened around
    /// "   ......   "), or "From Table: " + [schema + "."] + table.
    std::string GetDescription() const override;
    /// The rejected-rows file of this source in the user's documents folder,
    /// named after the database and the table, or the target of a query
    /// (see `TBadFileName`). The folder is created when missing.
    std::string GetBadFileName() const override;

    const std::string& SourceKind() const { return sourceKind_; }
    void SetSourceKind(const std::string& kind) { sourceKind_ = kind; }
    const std::string& SqlText() const { return sqlText_; }
    void SetSqlText(const std::string& sql) { sqlText_ = sql; }
    const std::string& SchemaName() const { return schemaName_; }
    void SetSchemaName(const std::string& schema) { schemaName_ = schema; }
    const std::string& TableName() const { return tableName_; }
    void SetTableName(const std::string& table) { tableName_ = table; }
    const std::vector<std::string>& ColumnNames() const { return columnNames_; }

    /// Rows fetched per round trip.
    virtual void SetFetchRows(int rows) { fetchRows_ = rows; }
    virtual int GetFetchRows() const { return fetchRows_; }
    /// Counts the rows the statement returns (-1 when they cannot be counted).
    virtual void CountRecords() {}
    /// The source connection the reader runs its statements on (not owned).
    virtual void SetConnection(TDBConnection& connection) { connection_ = &connection; }
    TDBConnection* Connection() const { return connection_; }

protected:
    void SetTotalRows(std::int64_t rows) { totalRows_ = rows; }
    std::vector<std::string>& MutableColumnNames() { return columnNames_; }

private:
    std::string sourceKind_;
    std::string sqlText_;
    std::string schemaName_;
    std::string tableName_;
    std::int64_t totalRows_ = -1;
    std::vector<std::string> columnNames_;
    int fetchRows_ = 50;
    TDBConnection* connection_ = nullptr;
};

}  // namespace stilbrook
