#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sqlserver/DBReader.h"

namespace stilbrook {

class TDBHelper;
class TUniConnection;
class TUniQuery;
class TUniScript;

/// Reads a table or a query of the SQL Server source row by row, every
/// value as text (see `TUniQuery` for the text of each type). The statement
/// runs as a script, so batches (declarations, temporary tables) may come
/// before the final SELECT; the rows are fetched forward only, `GetFetchRows`
/// rows per round trip.
class TUniDBReader : public TDBReader {
public:
    TUniDBReader();
    ~TUniDBReader() override;

    void Open() override;
    void Close() override;
    /// For a table: the dialect's first-`count` statement, run directly;
    /// errors other than "Invalid expression" (which is tried once more)
    /// leave the reader without rows. For a query: `Open`.
    void OpenFirst(std::int64_t count) override;
    /// Moves forward to row `index`. Going back to row 1 from elsewhere fails
    /// with "Query is nil", "Query is not active" or "Query is end".
    void GotoIndex(std::int64_t index) override;
    bool HasNext() override;
    void Next() override;
    std::string GetColumnName(int index) const override;
    std::string_view GetValue(int index) override;
    TColumnKind GetColumnKind(int index) const override;
    /// From the driver's NULL indicator of the value, so that '' and 0x
    /// stay values of their own; true without a row.
    bool IsNull(int index) override;

    /// The rows of the statement: the client layer's own count of the open
    /// result, else "select count(1) from (statement) a"; -1 when neither works.
    void CountRecords() override;
    /// Binds the reader to a SQL Server connection and creates its dialect.
    void SetConnection(TDBConnection& connection) override;

private:
    void NewQuery(bool countRows);
    void RunScript();
    void RunFirstRows(const std::string& sql);
    void FillColumnNames();
    TUniConnection& UniConnection() const;

    TUniConnection* uniConnection_ = nullptr;
    std::unique_ptr<TUniQuery> query_;
    std::unique_ptr<TUniScript> script_;
    std::unique_ptr<TDBHelper> helper_;
};

}  // namespace stilbrook
