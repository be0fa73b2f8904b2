#pragma once

#include <stdexcept>
#include <string>

namespace stilbrook::tds {

/// A failure reported to the client as an ERROR token. abortsBatch marks the
/// errors SQL Server raises while compiling (the rest of the batch is skipped).
/// Error 273, raised by the trigger that guards a rowversion column.
inline constexpr const char* kExplicitTimestampMessage =
    "Cannot insert an explicit value into a timestamp column. Use INSERT with a column list to exclude the timestamp "
    "column, or insert a DEFAULT into the timestamp column.";

class SqlError : public std::runtime_error {
public:
    SqlError(int number, std::string message, int severity = 16, bool abortsBatch = false, int state = 1)
        : std::runtime_error(message), number_(number), severity_(severity), state_(state), abortsBatch_(abortsBatch) {}

    int Number() const { return number_; }
    int Severity() const { return severity_; }
    int State() const { return state_; }
    bool AbortsBatch() const { return abortsBatch_; }

    /// Maps an SQLite error message to the SQL Server error a client expects.
    static SqlError FromSqlite(const std::string& sqliteMessage);

private:
    int number_;
    int severity_;
    int state_;
    bool abortsBatch_;
};

}  // namespace stilbrook::tds
