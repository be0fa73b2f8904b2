#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ColumnKind.h"
#include "sqlserver/QueryParam.h"

namespace stilbrook {

class TUniConnection;

/// One statement on a SQL Server connection and its result, read forward
/// only in blocks of `FetchRows` rows. Every value of the current row is
/// rendered once, when the query moves onto the row, into one text buffer
/// (a long text stays where it was read); `AsText` hands out views into it
/// that stay valid until the query moves.
///
/// Text of values: integers in decimal digits; bit "true"/"false"; decimal,
/// numeric and money in plain notation with the user's decimal separator;
/// float and real as the shortest text that reads back to the same value;
/// datetime, datetime2 and smalldatetime "yyyy-mm-ddThh:mi:ss.fff", date
/// "yyyy-mm-ddT00:00:00", datetimeoffset "yyyy-mm-ddThh:mi:ss.fff+hh:mi",
/// time "hh:mi:ss" and its fraction; uniqueidentifier braced upper case;
/// binary types upper-case hexadecimal; character types as UTF-8 (fixed
/// lengths keep their blanks); NULL the empty text, told apart from an
/// empty value by `IsNull`.
///
/// The query holds its session until it is closed, so a further statement
/// on the connection meanwhile runs in another session.
class TUniQuery {
public:
    /// Receives the rows affected by each statement without a result set.
    using TRowsAffectedHandler = std::function<void(std::int64_t rows)>;

    explicit TUniQuery(TUniConnection& connection);
    ~TUniQuery();
    TUniQuery(const TUniQuery&) = delete;
    TUniQuery& operator=(const TUniQuery&) = delete;

    std::string SQL;
    /// The values of the `?` markers of `SQL`, in order, bound when it runs
    /// (and kept by the query until it closes).
    std::vector<TQueryParam> Params;

    /// Rows per round trip (1 to 65535); values outside give 50.
    void SetFetchRows(int rows);
    int FetchRows() const;
    /// When on, the rows of each result are counted as it opens.
    void SetRecordCountEnabled(bool enabled);
    bool RecordCountEnabled() const;

    /// Runs `SQL` and stays on its first result set (if any), on the first row.
    void Open() { Execute({}); }
    /// Runs `SQL`, reporting the rows affected by each statement before the
    /// first result set, and stays on that result set.
    void Execute(const TRowsAffectedHandler& onRowsAffected);
    void Close();
    /// Leaves the current result and moves to the next result set of the
    /// batch, reporting affected rows on the way; false (and closed) when
    /// the batch has no further result set.
    bool NextResult(const TRowsAffectedHandler& onRowsAffected);

    /// True while a result set is open (also at its end).
    bool Active() const;
    bool Eof() const;
    void Next();
    /// Number of the current row from 1; 0 without a row.
    std::int64_t RecNo() const;
    /// The rows of the result as counted when it opened; raises the count
    /// statement's error when it could not be counted.
    std::int64_t RecordCount() const;

    int FieldCount() const;
    const std::string& FieldName(int index) const;
    /// The index of the field named `name` (ignoring case); raises when absent.
    int FieldIndex(const std::string& name) const;
    std::string FieldTypeName(int index) const;
    /// The server's name of the field's type, as the driver gives it
    /// ("datetime2", "datetime", "varbinary", "int", ...).
    const std::string& FieldServerType(int index) const;
    /// Digits after the point: the scale of decimals, and of the seconds of
    /// datetime2, datetimeoffset and time (datetime has 3, smalldatetime 0).
    int FieldScale(int index) const;
    /// What the field holds by its SQL type.
    TColumnKind FieldKind(int index) const;
    /// Whether the current row's value is NULL (true without a row).
    bool IsNull(int index) const;
    std::string_view AsText(int index) const;
    /// The value whole where `AsText` stops at the millisecond: a datetime2
    /// or datetimeoffset with digits below it, as "yyyy-mm-ddThh:mi:ss" and
    /// the column's digits of fraction (and "+hh:mi"). Empty where `AsText`
    /// is the whole value already, and for NULL.
    std::string FullerText(int index) const;
    /// The value as a whole number; raises when it is not one.
    std::int64_t AsInteger(int index) const;

    /// Called by the connection when it closes for good.
    void ConnectionGone();

private:
    class TState;
    std::unique_ptr<TState> state_;
};

}  // namespace stilbrook
