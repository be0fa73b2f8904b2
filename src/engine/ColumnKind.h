#pragma once

namespace stilbrook {

/// What a source column holds, as its SQL type says: the writer types a
/// value by it rather than by guessing from the text. `Unknown` leaves the
/// writer to the text alone.
enum class TColumnKind {
    Unknown,
    Integer,   ///< tinyint, smallint, int, bigint
    Decimal,   ///< decimal, numeric, money, smallmoney: exact
    Float,     ///< float, real
    Bit,
    DateTime,  ///< date, datetime, datetime2, smalldatetime, datetimeoffset
    Time,
    Text,      ///< char, varchar, nchar, nvarchar, text, ntext, xml
    Binary,    ///< binary, varbinary, image, rowversion
    Guid,      ///< uniqueidentifier
    Other,     ///< sql_variant and whatever else
};

}  // namespace stilbrook
