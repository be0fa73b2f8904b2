#pragma once

#include <string>
#include <vector>

#include "engine/ColumnKind.h"
#include "sqlserver/QueryParam.h"
#include "tools/ResultRowStore.h"

namespace stilbrook {

class TDBHelper;

/// One statement writing a grid's edit back: its text with a `?` for each
/// value, and the values.
struct TGridStatement {
    std::string Sql;
    std::vector<TQueryParam> Params;
    /// The text with the values written in as literals, for the log and
    /// for people: never run.
    std::string Shown;

    bool Empty() const { return Sql.empty(); }
    /// Whether it must find a row by its key (an update or a delete).
    bool Keyed() const;
};

/// The statements that write a grid's cached edits back to its table,
/// each keyed on the table's primary key. Names are quoted the dialect's
/// way; every value, of a column set and of a key, is a `?` bound to a
/// parameter, so no value can change what a statement does and a key finds
/// its row by the value as read, whole (a datetime2's digits below the
/// millisecond, a varbinary's bytes).
///
/// A value is bound typed by its column where its text reads as that type:
/// integers and bits as integers, floats as doubles (numbers written with
/// another decimal separator get the point), dates and times as timestamps
/// and dates, GUIDs as GUIDs, binary values as their bytes (their text must
/// be hexadecimal); decimals, times, datetimeoffsets and everything else as
/// text (nvarchar), which the server converts: a value that does not read
/// as its type goes as text too, and the server says why it does not fit.
class TGridUpdateSql {
public:
    struct TColumn {
        std::string Name;
        TColumnKind Kind = TColumnKind::Unknown;
        bool Key = false;
        /// The data-access type name ("ftDateTime", "ftDate", "ftSingle", ...).
        std::string FieldType{};
        /// The server's type name ("datetime2", "datetime", ...).
        std::string ServerType{};
        /// Digits of the fraction (of decimals, and of seconds).
        int Scale = 0;
    };
    using TRow = TResultRowStore::TRow;
    using TCell = TResultRowStore::TCell;

    using TStatement = TGridStatement;

    TGridUpdateSql(const TDBHelper& helper, std::string qualifiedTable, std::vector<TColumn> columns,
                   char decimalSeparator = '.');

    /// Sets the columns whose value differs from the original row; an
    /// empty statement when none does.
    TStatement Update(const TRow& original, const TRow& edited) const;
    /// Gives the columns that have a value; the others take their defaults.
    TStatement Insert(const TRow& row) const;
    TStatement Delete(const TRow& original) const;

    /// The value of `cell` (its whole value as read, when it has one) for
    /// column `column`; raises when a binary value is not hexadecimal.
    TQueryParam Value(const TCell& cell, std::size_t column) const;

private:
    /// A number written with the user's decimal separator, with the point.
    std::string WithPoint(const std::string& number) const;
    void AddKeyCondition(TStatement& statement, const TRow& original) const;

    const TDBHelper& helper_;
    std::string table_;
    std::vector<TColumn> columns_;
    char decimalSeparator_;
};

}  // namespace stilbrook
