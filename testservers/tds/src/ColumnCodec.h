#pragma once

#include <sqlite3.h>

#include "SqlType.h"
#include "TdsBuffer.h"

namespace stilbrook::tds {

/// Writes one result column in TDS form: its TYPE_INFO for COLMETADATA and
/// each value read from SQLite in the wire encoding of the column's type.
/// Values that cannot be converted raise SqlError (as SQL Server would).
class ColumnCodec {
public:
    explicit ColumnCodec(SqlType type) : type_(type) {}

    const SqlType& Type() const { return type_; }
    void WriteTypeInfo(TdsBuffer& out) const;
    /// value must not be SQL NULL.
    void WriteValue(TdsBuffer& out, sqlite3_value* value) const;
    void WriteNull(TdsBuffer& out) const;

    /// The collation every character column and the database report
    /// (SQL_Latin1_General_CP1_CI_AS).
    static void WriteCollation(TdsBuffer& out);
    /// The COLMETADATA user type: 80 (timestamp) for rowversion columns, else 0.
    uint32_t UserType() const { return type_.kind == SqlTypeKind::Timestamp ? 80 : 0; }

private:
    void WriteInteger(TdsBuffer& out, sqlite3_value* v, int bytes) const;
    void WriteExact(TdsBuffer& out, sqlite3_value* v) const;
    void WriteTemporal(TdsBuffer& out, sqlite3_value* v) const;
    void WriteCharacters(TdsBuffer& out, sqlite3_value* v) const;
    void WriteBinary(TdsBuffer& out, sqlite3_value* v) const;
    void WriteLegacyLob(TdsBuffer& out, sqlite3_value* v) const;
    void WriteGuid(TdsBuffer& out, sqlite3_value* v) const;
    void WriteVariant(TdsBuffer& out, sqlite3_value* v) const;
    bool UsesPlp() const;

    SqlType type_;
};

}  // namespace stilbrook::tds
