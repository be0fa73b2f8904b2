/*
 * Splits a script into batches and runs them in order, each through a TUniQuery. Results are read
 * to their end and reported through OnResult, except that the last batch can leave its first
 * result set open in the caller's query. An error stops the script.
 */
#include "sqlserver/UniScript.h"

#include "platform/TextUtil.h"
#include "sqlserver/UniError.h"
#include "sqlserver/UniQuery.h"

namespace stilbrook {

std::vector<std::string> TUniScript::SplitBatches(const std::string& text) {
    std::vector<std::string> batches;
    std::string current;
    auto flush = [&] {
        if (!Trim(current).empty()) batches.push_back(current);
        current.clear();
    };
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        // One past the size ends the loop after a last line without a line break.
        std::size_t next = end == std::string::npos ? text.size() + 1 : end + 1;
        std::string_view line(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
        // Each line is judged by itself: lines "a", "GO" and "b" give two batches, while "GO 5"
        // stays part of its batch.
        if (SameText(TrimView(line), "GO")) {
            flush();
        } else {
            current.append(line);
            if (end != std::string::npos) current += '\n';
        }
        start = next;
    }
    flush();
    return batches;
}

void TUniScript::Execute() {
    std::vector<std::string> batches = SplitBatches(SQL);
    for (std::size_t i = 0; i < batches.size(); ++i) {
        bool last = i + 1 == batches.size();
        // Destroyed at the end of each turn, so its session is given back before the next batch
        // asks for one.
        TUniQuery own(*connection_);
        TUniQuery& query = last && dataSet_ != nullptr ? *dataSet_ : own;
        query.SQL = batches[i];
        try {
            RunBatch(query, static_cast<int>(i), last && dataSet_ != nullptr);
        } catch (const EUniError& error) {
            if (OnError) OnError(batches[i], error);
            throw;
        }
    }
}

void TUniScript::RunBatch(TUniQuery& query, int batch, bool keepOpen) {
    auto report = [&](std::int64_t rows) { ReportRows(batch, rows); };
    query.Execute(report);
    while (query.Active()) {
        TScriptResult result;
        result.Batch = batch;
        result.IsResultSet = true;
        for (int i = 0; i < query.FieldCount(); ++i) result.Columns.push_back(query.FieldName(i));
        if (keepOpen) {
            result.Rows = -1;  // the caller reads them
            if (OnResult) OnResult(result);
            return;
        }
        // Reading to the end also lets Next raise an error the server sent after some rows.
        for (; !query.Eof(); query.Next()) ++result.Rows;
        if (OnResult) OnResult(result);
        // Closes the query when no result set follows, which ends the loop.
        query.NextResult(report);
    }
}

void TUniScript::ReportRows(int batch, std::int64_t rows) {
    if (!OnResult) return;
    TScriptResult result;
    result.Batch = batch;
    result.Rows = rows;
    OnResult(result);
}

}  // namespace stilbrook
