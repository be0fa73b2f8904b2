#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stilbrook::tds {

enum class SqlTypeKind {
    Bit, TinyInt, SmallInt, Int, BigInt, Decimal, Numeric, Money, SmallMoney, Float, Real,
    Date, Time, DateTime, DateTime2, SmallDateTime, DateTimeOffset,
    Char, VarChar, NChar, NVarChar, Text, NText, Binary, VarBinary, Image,
    UniqueIdentifier, Xml, SqlVariant,
    Timestamp  // rowversion: binary(8) the server fills from the database's counter
};

/// A SQL Server column type as declared (`nvarchar(50)`, `decimal(38,10)`,
/// `varbinary(max)`), with the facts the catalog views report about it.
struct SqlType {
    static constexpr int kMax = -1;  // length of the (max) types

    SqlTypeKind kind = SqlTypeKind::NVarChar;
    int length = 0;     // characters for char types, bytes for binary; kMax for (max)
    int precision = 0;  // decimal/numeric
    int scale = 0;      // decimal/numeric, and fractional digits of time types

    /// Parses a declared type as SQLite keeps it ("decimal blob(10,2)",
    /// "nvarchar max", "datetime2(3)"); nullopt for unknown names.
    static std::optional<SqlType> Parse(std::string_view declared);

    std::string Name() const;         // "nvarchar"
    std::string Declaration() const;  // "nvarchar(50)", "nvarchar(max)", "decimal(10,2)"
    bool IsMax() const { return length == kMax; }
    bool IsCharacter() const;         // char, varchar, text (single byte)
    bool IsUnicode() const;           // nchar, nvarchar, ntext, xml
    bool IsBinary() const;           // binary, varbinary, image, timestamp
    bool IsExactNumeric() const;      // decimal, numeric, money, smallmoney
    bool IsTemporal() const;          // date, time, datetime, datetime2, smalldatetime, datetimeoffset

    /// The SQLite type to CAST to for this type's canonical stored form:
    /// INTEGER, REAL, TEXT, BLOB or NUMERIC.
    const char* StorageClass() const;

    int SystemTypeId() const;
    int MaxLength() const;       // sys.columns.max_length (bytes, -1 for max)
    int CatalogPrecision() const;
    int CatalogScale() const;
    /// INFORMATION_SCHEMA.COLUMNS.CHARACTER_MAXIMUM_LENGTH; nullopt when not a string type.
    std::optional<int> CharacterMaximumLength() const;
    std::optional<int> NumericPrecision() const;
    std::optional<int> NumericScale() const;
    std::optional<int> DatetimePrecision() const;
};

}  // namespace stilbrook::tds
