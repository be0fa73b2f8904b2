#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ColumnKind.h"
#include "sqlserver/OdbcHandle.h"

namespace stilbrook {

/// One column of an open ODBC result: how it is described, where its cells
/// are bound, and how a cell becomes the text the writer receives. Used by
/// the query only; ODBC types stay out of the public headers.
class TOdbcColumn {
public:
    /// The rendering families of SQL Server's types.
    enum class Kind { Integer, Bit, Decimal, Double, Single, Timestamp, Date, Time, Offset, Guid, Binary, Text };

    /// Reads name, type, size and scale of result column `number` (from 1).
    void Describe(const TOdbcHandle& statement, SQLUSMALLINT number);

    const std::string& Name() const { return name_; }
    /// What the column holds, for the writer.
    TColumnKind ColumnKind() const;
    /// The data-access field type name ("ftWideString", "ftInteger", ...).
    std::string FieldTypeName() const;
    /// The server's name of the type ("datetime2", "int", ...), as the driver gives it.
    const std::string& ServerType() const { return serverType_; }
    /// Digits after the point (of decimals, and of the seconds of times).
    int Scale() const { return digits_; }
    /// Large values (max types, text, image, xml, sql_variant) cannot be
    /// bound to a row array; they are read with SQLGetData in pieces.
    bool IsLong() const { return long_; }
    /// Bytes one cell takes in a bound row array.
    SQLLEN CellWidth() const { return width_; }

    /// Makes room for `rows` cells and, when `attach`, binds them to the
    /// statement's row array; unattached cells are filled by `ReadUnbound`.
    void Bind(const TOdbcHandle& statement, SQLUSMALLINT number, SQLULEN rows, bool attach);
    /// Reads the current row's value of an unbound column into cell 0.
    void ReadUnbound(const TOdbcHandle& statement, SQLUSMALLINT number);

    bool IsNull(SQLULEN row) const;
    /// Appends the text of cell `row` (nothing for NULL).
    void AppendText(SQLULEN row, char decimalSeparator, std::string& out) const;
    /// Whether the current row's value is already its text, as read (a long
    /// text): `LongText` hands it out, so megabytes are not copied again.
    bool HasLongText() const { return long_ && kind_ == Kind::Text; }
    /// Appends the text of cell `row` with its whole fraction where
    /// `AppendText` stops at the millisecond and digits below it are set
    /// (datetime2, datetimeoffset); false, appending nothing, otherwise.
    bool AppendFullerText(SQLULEN row, std::string& out) const;
    std::string_view LongText() const { return longValue_; }

private:
    void ChooseKind();
    void ReadLong(const TOdbcHandle& statement, SQLUSMALLINT number);
    const char* Cell(SQLULEN row) const { return buffer_.data() + row * static_cast<SQLULEN>(width_); }
    std::string_view CellText(SQLULEN row) const;
    void AppendNumberText(std::string_view text, char decimalSeparator, std::string& out) const;
    /// `fractionDigits` 3 gives milliseconds; more, when `exact`, only when
    /// digits below the millisecond are set (false, appending nothing, else).
    bool AppendOffsetText(std::string_view text, int fractionDigits, bool exact, std::string& out) const;

    std::string name_;
    std::string serverType_;
    SQLSMALLINT sqlType_ = 0;
    SQLULEN size_ = 0;
    SQLSMALLINT digits_ = 0;
    Kind kind_ = Kind::Text;
    SQLSMALLINT cType_ = SQL_C_CHAR;
    SQLLEN width_ = 0;
    bool long_ = false;
    std::vector<char> buffer_;
    std::vector<SQLLEN> indicators_;
    std::string longValue_;
    bool longNull_ = false;
};

}  // namespace stilbrook
