#include "sqlserver/OdbcParams.h"

#include <algorithm>
#include <cstdio>

#include "platform/Utf16.h"

namespace stilbrook {

namespace {

// Longer values go as nvarchar(max) and varbinary(max).
constexpr SQLULEN kMaxWideChars = 4000;
constexpr SQLULEN kMaxBytes = 8000;

// FreeTDS counts the days of an earlier date wrong (a day or more off, the
// first of 0001 refused): those go as ISO 8601 text, which the server
// converts exactly.
constexpr int kFirstYearCountedRight = 1601;

std::string IsoText(const TQueryParam& param) {
    const TQueryTimestamp& t = param.AsTimestamp();
    char text[64];
    if (param.GetType() == TQueryParam::Type::Date) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.Year, t.Month, t.Day);
        return text;
    }
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%09u", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                  t.Second, static_cast<unsigned>(t.Nanoseconds));
    // The seven digits a datetime2 holds.
    return std::string(text).substr(0, 27);
}

SQLUINTEGER BigEndian(const std::string& bytes, std::size_t at, std::size_t count) {
    SQLUINTEGER value = 0;
    for (std::size_t i = 0; i < count; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

void TOdbcParams::Bind(const TOdbcHandle& statement, const std::vector<TQueryParam>& params) {
    // Sized once, so no buffer moves after the driver has its address.
    buffers_.assign(params.size(), TBuffer());
    for (std::size_t i = 0; i < params.size(); ++i) {
        BindOne(statement, static_cast<SQLUSMALLINT>(i + 1), params[i], buffers_[i]);
    }
}

void TOdbcParams::BindOne(const TOdbcHandle& statement, SQLUSMALLINT number, const TQueryParam& param,
                          TBuffer& buffer) {
    using Type = TQueryParam::Type;
    const bool dated = param.GetType() == Type::Timestamp || param.GetType() == Type::Date;
    if (dated && !param.IsNull() && param.AsTimestamp().Year < kFirstYearCountedRight) {
        return BindOne(statement, number, TQueryParam::Text(IsoText(param)), buffer);
    }
    const bool null = param.IsNull();
    buffer.Indicator = null ? SQL_NULL_DATA : 0;
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
    SQLPOINTER data = nullptr;
    SQLLEN length = 0;
    switch (param.GetType()) {
        case Type::Text: {
            if (!null) buffer.Bytes = Utf8ToUtf16Le(param.Bytes());
            const SQLULEN chars = buffer.Bytes.size() / 2;
            sqlType = chars > kMaxWideChars ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            size = std::max<SQLULEN>(chars, 1);
            // An empty value still has an address: a string's data never is null.
            data = buffer.Bytes.data();
            length = static_cast<SQLLEN>(buffer.Bytes.size());
            if (!null) buffer.Indicator = length;
            break;
        }
        case Type::Binary: {
            if (!null) buffer.Bytes = param.Bytes();
            cType = SQL_C_BINARY;
            sqlType = buffer.Bytes.size() > kMaxBytes ? SQL_LONGVARBINARY : SQL_VARBINARY;
            size = std::max<SQLULEN>(buffer.Bytes.size(), 1);
            data = buffer.Bytes.data();
            length = static_cast<SQLLEN>(buffer.Bytes.size());
            if (!null) buffer.Indicator = length;
            break;
        }
        case Type::Integer:
            buffer.Integer = param.AsInteger();
            cType = SQL_C_SBIGINT;
            sqlType = SQL_BIGINT;
            size = 19;
            data = &buffer.Integer;
            break;
        case Type::Double:
            buffer.Double = param.AsDouble();
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            size = 15;
            data = &buffer.Double;
            break;
        case Type::Timestamp: {
            const TQueryTimestamp& t = param.AsTimestamp();
            buffer.Timestamp = SQL_TIMESTAMP_STRUCT{
                static_cast<SQLSMALLINT>(t.Year), static_cast<SQLUSMALLINT>(t.Month),
                static_cast<SQLUSMALLINT>(t.Day), static_cast<SQLUSMALLINT>(t.Hour),
                static_cast<SQLUSMALLINT>(t.Minute), static_cast<SQLUSMALLINT>(t.Second),
                static_cast<SQLUINTEGER>(t.Nanoseconds)};
            cType = SQL_C_TYPE_TIMESTAMP;
            sqlType = SQL_TYPE_TIMESTAMP;
            // "yyyy-mm-dd hh:mi:ss" and the fraction's point and digits.
            digits = static_cast<SQLSMALLINT>(param.Scale());
            size = digits > 0 ? 20 + static_cast<SQLULEN>(digits) : 19;
            data = &buffer.Timestamp;
            break;
        }
        case Type::Date: {
            const TQueryTimestamp& t = param.AsTimestamp();
            buffer.Date = SQL_DATE_STRUCT{static_cast<SQLSMALLINT>(t.Year), static_cast<SQLUSMALLINT>(t.Month),
                                          static_cast<SQLUSMALLINT>(t.Day)};
            cType = SQL_C_TYPE_DATE;
            sqlType = SQL_TYPE_DATE;
            size = 10;
            data = &buffer.Date;
            break;
        }
        case Type::Guid: {
            if (!null) {
                const std::string& b = param.Bytes();
                buffer.Guid.Data1 = BigEndian(b, 0, 4);
                buffer.Guid.Data2 = static_cast<SQLUSMALLINT>(BigEndian(b, 4, 2));
                buffer.Guid.Data3 = static_cast<SQLUSMALLINT>(BigEndian(b, 6, 2));
                std::copy(b.begin() + 8, b.begin() + 16, buffer.Guid.Data4);
            }
            cType = SQL_C_GUID;
            sqlType = SQL_GUID;
            size = 36;
            data = &buffer.Guid;
            break;
        }
    }
    statement.Check(SQLBindParameter(statement.Get(), number, SQL_PARAM_INPUT, cType, sqlType, size, digits, data,
                                     length, &buffer.Indicator),
                    "SQLBindParameter");
}

}  // namespace stilbrook
