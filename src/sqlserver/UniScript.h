#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace stilbrook {

class EUniError;
class TUniConnection;
class TUniQuery;

/// What one statement of a script gave: a result set (its columns and the
/// rows read) or the rows a statement affected.
struct TScriptResult {
    int Batch = 0;
    bool IsResultSet = false;
    std::vector<std::string> Columns;
    std::int64_t Rows = 0;
};

/// Runs a text of one or more batches separated by lines holding only "GO".
/// Every result set and affected-row count is reported in order; the first
/// result set of the last batch is left open in the data set query (when one
/// is given) for the caller to read. A failing batch is reported to the
/// error handler and then raised; the batches after it do not run.
class TUniScript {
public:
    using TResultHandler = std::function<void(const TScriptResult& result)>;
    using TErrorHandler = std::function<void(const std::string& statement, const EUniError& error)>;

    explicit TUniScript(TUniConnection& connection) : connection_(&connection) {}

    std::string SQL;
    TResultHandler OnResult;
    TErrorHandler OnError;

    void SetConnection(TUniConnection& connection) { connection_ = &connection; }
    /// The query that receives the script's result set (not owned).
    void SetDataSet(TUniQuery* query) { dataSet_ = query; }
    void Execute();

    /// The batches of a script: split at lines that hold only "GO" (any
    /// letter case, blanks around it); blank batches are dropped.
    static std::vector<std::string> SplitBatches(const std::string& text);

private:
    void RunBatch(TUniQuery& query, int batch, bool keepOpen);
    void ReportRows(int batch, std::int64_t rows);

    TUniConnection* connection_;
    TUniQuery* dataSet_ = nullptr;
};

}  // namespace stilbrook
