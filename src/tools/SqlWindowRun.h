#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace stilbrook {

class TDBHelper;
class TUniConnection;
class TUniQuery;

/// A line of the SQL window's message panel; a failure shows in red.
struct TSqlMessage {
    std::string Text;
    bool Failure = false;

    bool operator==(const TSqlMessage&) const = default;
};

/// One run of an SQL window's text on the source connection. The DEFINE
/// substitutions come first. A text that starts with "select" or "pragma"
/// opens a query whose rows the window shows; anything else runs as a
/// script that counts the rows its statements affect. A failing statement
/// ends the script with its message in red and the connection opened
/// again, so the next run starts on a fresh session. A connection whose
/// link was lost (a restarted server) logs on again: see TReconnectingRun.
class TSqlWindowRun {
public:
    TSqlWindowRun(TUniConnection& connection, const TDBHelper& helper);
    ~TSqlWindowRun();

    /// "Executing... <n> Affected" each time the affected total passes a
    /// thousand; the window shows it and lets its events through.
    std::function<void(const std::string& text)> OnProgress;

    void Run(const std::string& text);

    /// The query of a run that returned rows, open on its first row.
    std::unique_ptr<TUniQuery> TakeQuery();
    bool ReturnedRows() const { return returnedRows_; }
    /// The Messages tab after a run: a line for each statement ("<n>
    /// Affected", or "<n> record(s)" for a result read through or counted),
    /// a failure in red, then the time taken.
    const std::vector<TSqlMessage>& Messages() const { return messages_; }
    std::int64_t Affected() const { return affected_; }
    std::int64_t ElapsedMs() const { return elapsedMs_; }
    /// Set when the run found the connection lost and opened it again: what
    /// the status line says about it.
    const std::string& Notice() const { return notice_; }
    /// The rows counted when the query opened; none when not counted.
    std::optional<std::int64_t> RecordCount() const { return recordCount_; }
    /// The status line: "<n> record(s)  " for a run with rows when counted,
    /// "<n> Affected  " (the total) for one without, then "<seconds> second(s)".
    std::string StatusText() const;

    /// Milliseconds as the seconds the window shows ("0.512").
    static std::string Seconds(std::int64_t milliseconds);

private:
    void OpenQuery(const std::string& sql, bool count, bool retried);
    void RunScript(const std::string& sql);
    void AddAffected(std::int64_t rows);

    TUniConnection& connection_;
    const TDBHelper& helper_;
    std::unique_ptr<TUniQuery> query_;
    bool returnedRows_ = false;
    std::vector<TSqlMessage> messages_;
    std::int64_t affected_ = 0;
    std::int64_t elapsedMs_ = 0;
    std::optional<std::int64_t> recordCount_;
    std::string notice_;
};

}  // namespace stilbrook
