#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "ColumnCodec.h"
#include "SqlType.h"
#include "TdsResponse.h"

namespace stilbrook::tds {

/// Streams the rows of one SQLite statement as a TDS result set:
/// COLMETADATA, ROW/NBCROW tokens, then DONE with the row count.
class ResultSetWriter {
public:
    /// Looks up the declared type of a variable ("@v"), for `select @v`.
    using VariableType = std::function<std::optional<SqlType>(const std::string&)>;

    ResultSetWriter(TdsResponse& response, VariableType variableType)
        : response_(response), variableType_(std::move(variableType)) {}

    /// Steps stmt to its end. Throws SqlError after writing the rows sent
    /// so far; stops early when the client cancels.
    void Stream(sqlite3_stmt* stmt);

private:
    SqlType ChooseType(sqlite3_stmt* stmt, int column, bool haveRow) const;
    static std::string ColumnName(sqlite3_stmt* stmt, int column);
    void WriteMetadata(sqlite3_stmt* stmt, bool haveRow);
    void WriteRow(sqlite3_stmt* stmt);

    TdsResponse& response_;
    VariableType variableType_;
    std::vector<ColumnCodec> codecs_;
};

}  // namespace stilbrook::tds
