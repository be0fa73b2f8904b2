#include "sqlserver/OdbcColumn.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace stilbrook {

namespace {

// SQL Server's own ODBC type codes.
constexpr SQLSMALLINT kSsVariant = -150;
constexpr SQLSMALLINT kSsXml = -152;
constexpr SQLSMALLINT kSsTime2 = -154;
constexpr SQLSMALLINT kSsTimestampOffset = -155;

// Larger values are only sent as (max) types; no row array can hold them.
constexpr SQLULEN kMaxBoundSize = 8000;
// Room for one UTF-8 sequence per character (the driver converts to UTF-8).
constexpr SQLLEN kBytesPerCharacter = 4;
constexpr std::size_t kPieceSize = 32768;

bool IsBinaryType(SQLSMALLINT type) {
    return type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY;
}

bool IsWideType(SQLSMALLINT type) {
    return type == SQL_WCHAR || type == SQL_WVARCHAR || type == SQL_WLONGVARCHAR || type == kSsXml;
}

/// `value` (0 or more) in decimal, zero-padded to `width`; no printf on the row path.
void AppendDigits(std::string& out, int value, int width) {
    char digits[12];
    int length = 0;
    // Digits are collected lowest first and written out in reverse. The loop runs at least once,
    // so 0 still gives one digit.
    do {
        digits[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && length < static_cast<int>(sizeof digits));
    // The width is a minimum, not a limit: 7 at width 3 gives "007", while 12345 at width 4 is
    // written in full.
    for (int pad = length; pad < width; ++pad) out += '0';
    while (length > 0) out += digits[--length];
}

void AppendDate(std::string& out, int year, int month, int day) {
    AppendDigits(out, year, 4);
    out += '-';
    AppendDigits(out, month, 2);
    out += '-';
    AppendDigits(out, day, 2);
}

/// "Thh:mi:ss" and the first `digits` (1 to 9) of the nanoseconds.
void AppendClockFraction(std::string& out, int hour, int minute, int second, long nanoseconds, int digits) {
    out += 'T';
    AppendDigits(out, hour, 2);
    out += ':';
    AppendDigits(out, minute, 2);
    out += ':';
    AppendDigits(out, second, 2);
    out += '.';
    long scaled = nanoseconds;
    for (int drop = digits; drop < 9; ++drop) scaled /= 10;
    AppendDigits(out, static_cast<int>(scaled), digits);
}

void AppendClock(std::string& out, int hour, int minute, int second, int milliseconds) {
    AppendClockFraction(out, hour, minute, second, milliseconds * 1000000L, 3);
}

constexpr int kMilliDigits = 3;
constexpr int kMaxFractionDigits = 9;

// Without a precision, to_chars writes the shortest text that reads back as the same value of that
// type. A float 0.1 therefore stays "0.1" only if it is passed as a float, not widened to double.
// Large values may come out with an exponent, such as "1e+20".
template <class Number>
void AppendShortest(std::string& out, Number value, char decimalSeparator) {
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    for (char* c = text; c != end; ++c) {
        if (*c == '.') *c = decimalSeparator;
    }
    out.append(text, end);
}

void AppendHex(std::string& out, const unsigned char* bytes, std::size_t count) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < count; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
}

/// The upper-case hexadecimal of a number, `digits` long.
void AppendHexNumber(std::string& out, unsigned long value, int digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    // Takes four bits at a time from the top, so leading zeros are kept: 0x1A with 4 digits uses
    // shifts 12, 8, 4 and 0 and gives "001A".
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0x0F];
}

/// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
void AppendGuid(std::string& out, const SQLGUID& g) {
    out += '{';
    AppendHexNumber(out, g.Data1, 8);
    out += '-';
    AppendHexNumber(out, g.Data2, 4);
    out += '-';
    AppendHexNumber(out, g.Data3, 4);
    out += '-';
    // Data4 is a byte array and is written in stored order, two bytes and then six. Data1 to Data3
    // are integers, so they are written by value, whatever their byte order in memory.
    AppendHex(out, g.Data4, 2);
    out += '-';
    AppendHex(out, g.Data4 + 2, 6);
    out += '}';
}

}  // namespace

void TOdbcColumn::Describe(const TOdbcHandle& statement, SQLUSMALLINT number) {
    SQLCHAR name[512] = {0};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT nullable = 0;
    statement.Check(SQLDescribeCol(statement.Get(), number, name, sizeof name, &nameLength, &sqlType_,
                                   &size_, &digits_, &nullable),
                    "SQLDescribeCol");
    name_ = reinterpret_cast<const char*>(name);
    SQLCHAR typeName[128] = {0};
    SQLSMALLINT typeNameLength = 0;
    SQLLEN unused = 0;
    if (TOdbcHandle::Succeeded(SQLColAttribute(statement.Get(), number, SQL_DESC_TYPE_NAME, typeName,
                                               sizeof typeName, &typeNameLength, &unused))) {
        serverType_ = reinterpret_cast<const char*>(typeName);
    } else {
        serverType_.clear();
    }
    ChooseKind();
}

// Fixed-size types return from inside the switch; what falls through is binary or is treated as
// text. The C type and width chosen here must match how AppendText reads the cell.
void TOdbcColumn::ChooseKind() {
    long_ = false;
    switch (sqlType_) {
        case SQL_BIT: kind_ = Kind::Bit; cType_ = SQL_C_BIT; width_ = 1; return;
        case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: case SQL_BIGINT:
            // Every integer size is fetched as 64 bits, so one rendering path serves them all.
            kind_ = Kind::Integer; cType_ = SQL_C_SBIGINT; width_ = sizeof(std::int64_t); return;
        case SQL_DECIMAL: case SQL_NUMERIC:
            // Decimals travel as text to keep all their digits. The 4 extra bytes are for the
            // sign, a leading zero, the point and the terminator: "-0.99" of a decimal(2, 2) needs
            // 2 + 4 = 6.
            kind_ = Kind::Decimal; cType_ = SQL_C_CHAR; width_ = static_cast<SQLLEN>(size_) + 4; return;
        case SQL_FLOAT: case SQL_DOUBLE: kind_ = Kind::Double; cType_ = SQL_C_DOUBLE; width_ = sizeof(double); return;
        case SQL_REAL: kind_ = Kind::Single; cType_ = SQL_C_FLOAT; width_ = sizeof(float); return;
        case SQL_TYPE_TIMESTAMP: case SQL_DATETIME:
            kind_ = Kind::Timestamp; cType_ = SQL_C_TYPE_TIMESTAMP; width_ = sizeof(SQL_TIMESTAMP_STRUCT); return;
        case SQL_TYPE_DATE: kind_ = Kind::Date; cType_ = SQL_C_TYPE_DATE; width_ = sizeof(SQL_DATE_STRUCT); return;
        case SQL_TYPE_TIME: case kSsTime2: kind_ = Kind::Time; cType_ = SQL_C_CHAR; width_ = 32; return;
        case kSsTimestampOffset: kind_ = Kind::Offset; cType_ = SQL_C_CHAR; width_ = 48; return;
        case SQL_GUID: kind_ = Kind::Guid; cType_ = SQL_C_GUID; width_ = sizeof(SQLGUID); return;
        default: break;
    }
    bool binary = IsBinaryType(sqlType_);
    kind_ = binary ? Kind::Binary : Kind::Text;
    cType_ = binary ? SQL_C_BINARY : SQL_C_CHAR;
    // A size of 0 means that no usable limit was reported, so such a column is read in pieces too.
    long_ = sqlType_ == SQL_LONGVARCHAR || sqlType_ == SQL_WLONGVARCHAR || sqlType_ == SQL_LONGVARBINARY ||
            sqlType_ == kSsXml || sqlType_ == kSsVariant || size_ == 0 || size_ > kMaxBoundSize;
    // Only text needs a terminator: 255 characters take 255 * 4 + 1 = 1021 bytes, 50 binary bytes
    // take 50.
    width_ = long_ ? 0 : static_cast<SQLLEN>(binary ? size_ : size_ * kBytesPerCharacter + 1);
}

TColumnKind TOdbcColumn::ColumnKind() const {
    switch (kind_) {
        case Kind::Integer: return TColumnKind::Integer;
        case Kind::Bit: return TColumnKind::Bit;
        case Kind::Decimal: return TColumnKind::Decimal;
        case Kind::Double: case Kind::Single: return TColumnKind::Float;
        case Kind::Timestamp: case Kind::Date: case Kind::Offset: return TColumnKind::DateTime;
        case Kind::Time: return TColumnKind::Time;
        case Kind::Guid: return TColumnKind::Guid;
        case Kind::Binary: return sqlType_ == kSsVariant ? TColumnKind::Other : TColumnKind::Binary;
        case Kind::Text: return sqlType_ == kSsVariant ? TColumnKind::Other : TColumnKind::Text;
    }
    return TColumnKind::Unknown;
}

std::string TOdbcColumn::FieldTypeName() const {
    switch (kind_) {
        case Kind::Bit: return "ftBoolean";
        case Kind::Integer:
            // The kind no longer tells the integer sizes apart, so the SQL type is consulted
            // again; tinyint is the case left over.
            return sqlType_ == SQL_BIGINT ? "ftLargeint" : sqlType_ == SQL_INTEGER ? "ftInteger"
                   : sqlType_ == SQL_SMALLINT ? "ftSmallint" : "ftByte";
        case Kind::Decimal: return sqlType_ == SQL_DECIMAL ? "ftBCD" : "ftFMTBcd";
        case Kind::Double: return "ftFloat";
        case Kind::Single: return "ftSingle";
        case Kind::Timestamp: return "ftDateTime";
        case Kind::Date: return "ftDate";
        case Kind::Time: return "ftTime";
        case Kind::Offset: return "ftTimeStampOffset";
        case Kind::Guid: return "ftGuid";
        case Kind::Binary: return long_ ? "ftBlob" : sqlType_ == SQL_BINARY ? "ftBytes" : "ftVarBytes";
        case Kind::Text: break;
    }
    // Must come before the long test below, since a variant is always long and would otherwise be
    // named "ftMemo".
    if (sqlType_ == kSsVariant) return "ftVariant";
    if (IsWideType(sqlType_)) return long_ ? "ftWideMemo" : "ftWideString";
    return long_ ? "ftMemo" : "ftString";
}

void TOdbcColumn::Bind(const TOdbcHandle& statement, SQLUSMALLINT number, SQLULEN rows, bool attach) {
    // Cells lie one after another, width_ bytes each. A long column has width 0 and so gets an
    // empty buffer.
    buffer_.assign(static_cast<std::size_t>(width_) * rows, 0);
    indicators_.assign(rows, 0);
    if (long_ || !attach) return;
    // The driver keeps both addresses and writes to them on later fetches. The vectors must not be
    // resized or destroyed while the binding lasts, and `rows` must cover the statement's row
    // array size.
    statement.Check(SQLBindCol(statement.Get(), number, cType_, buffer_.data(), width_, indicators_.data()),
                    "SQLBindCol");
}

void TOdbcColumn::ReadUnbound(const TOdbcHandle& statement, SQLUSMALLINT number) {
    if (long_) {
        ReadLong(statement, number);
        return;
    }
    // Bind must have made room for at least one row, as this writes into cell 0.
    SQLRETURN rc = SQLGetData(statement.Get(), number, cType_, buffer_.data(), width_, indicators_.data());
    statement.Check(rc, "SQLGetData");
}

void TOdbcColumn::ReadLong(const TOdbcHandle& statement, SQLUSMALLINT number) {
    longValue_.clear();
    longNull_ = false;
    bool text = cType_ == SQL_C_CHAR;
    char piece[kPieceSize];
    for (;;) {
        SQLLEN indicator = 0;
        // Each further call for the same column continues where the previous one stopped.
        SQLRETURN rc = SQLGetData(statement.Get(), number, cType_, piece, sizeof piece, &indicator);
        // Tested before Check, which would raise on this code. It marks the normal end when an
        // earlier piece took the last bytes.
        if (rc == SQL_NO_DATA) return;
        statement.Check(rc, "SQLGetData");
        if (indicator == SQL_NULL_DATA) {
            longNull_ = true;
            return;
        }
        // A truncated piece fills the buffer (less the terminator of text).
        std::size_t room = sizeof piece - (text ? 1 : 0);
        // The indicator gives the bytes that were left before this call. A 40000-byte text first
        // reports 40000, more than the room of 32767, so 32767 bytes are kept; the next call
        // reports 7233 and ends the loop. The return code alone is not enough, since other
        // warnings share it.
        bool more = rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL ||
                                                     static_cast<std::size_t>(indicator) > room);
        std::size_t length = more ? room : static_cast<std::size_t>(indicator);
        // The explicit length keeps zero bytes inside binary values.
        longValue_.append(piece, length);
        if (!more) return;
    }
}

bool TOdbcColumn::IsNull(SQLULEN row) const {
    return long_ ? longNull_ : indicators_[row] == SQL_NULL_DATA;
}

// Must not be called for a NULL cell, whose negative indicator would become a huge length;
// AppendText checks first. The view points into the column's own storage and holds only until the
// next read.
std::string_view TOdbcColumn::CellText(SQLULEN row) const {
    if (long_) return longValue_;
    SQLLEN length = indicators_[row];
    SQLLEN limit = cType_ == SQL_C_CHAR ? width_ - 1 : width_;
    // A truncated cell reports its full length, so it is clamped to stay inside the cell: 1500
    // reported in a 1021-byte text cell gives 1020.
    if (length == SQL_NO_TOTAL || length > limit) length = limit;
    return {Cell(row), static_cast<std::size_t>(length)};
}

void TOdbcColumn::AppendText(SQLULEN row, char decimalSeparator, std::string& out) const {
    if (IsNull(row)) return;
    const char* cell = Cell(row);
    switch (kind_) {
        case Kind::Bit: out += *cell != 0 ? "true" : "false"; return;
        case Kind::Integer: {
            std::int64_t value;
            std::memcpy(&value, cell, sizeof value);
            char text[24];
            out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
            return;
        }
        case Kind::Decimal: AppendNumberText(CellText(row), decimalSeparator, out); return;
        case Kind::Double: {
            double value;
            std::memcpy(&value, cell, sizeof value);
            AppendShortest(out, value, decimalSeparator);
            return;
        }
        case Kind::Single: {
            float value;
            std::memcpy(&value, cell, sizeof value);
            AppendShortest(out, value, decimalSeparator);
            return;
        }
        case Kind::Timestamp: {
            SQL_TIMESTAMP_STRUCT t;
            std::memcpy(&t, cell, sizeof t);
            AppendDate(out, t.year, t.month, t.day);
            AppendClock(out, t.hour, t.minute, t.second, static_cast<int>(t.fraction / 1000000));
            return;
        }
        case Kind::Date: {
            SQL_DATE_STRUCT d;
            std::memcpy(&d, cell, sizeof d);
            AppendDate(out, d.year, d.month, d.day);
            out += "T00:00:00";
            return;
        }
        case Kind::Time: out += CellText(row); return;
        case Kind::Offset: AppendOffsetText(CellText(row), kMilliDigits, false, out); return;
        case Kind::Guid: {
            SQLGUID g;
            std::memcpy(&g, cell, sizeof g);
            AppendGuid(out, g);
            return;
        }
        case Kind::Binary: {
            std::string_view bytes = CellText(row);
            AppendHex(out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
            return;
        }
        case Kind::Text: out += CellText(row); return;
    }
}

void TOdbcColumn::AppendNumberText(std::string_view text, char decimalSeparator, std::string& out) const {
    std::size_t start = out.size();
    out += text;
    // The search starts at this number's own text, so points already in `out` are left alone.
    std::size_t point = out.find('.', start);
    if (point == std::string::npos) return;
    out[point] = decimalSeparator;
    // Some drivers leave out the zero before the point (".5", "-.5").
    bool bare = point == start || (point == start + 1 && out[start] == '-');
    // With ',' as separator, "-.5" becomes "-,5" and then "-0,5".
    if (bare) out.insert(point, 1, '0');
}

bool TOdbcColumn::AppendOffsetText(std::string_view text, int fractionDigits, bool exact, std::string& out) const {
    // The driver's text is "y-mm-dd hh:mi:ss[.fffffff] +hh:mi" with the year unpadded.
    char copy[64];
    std::size_t length = std::min(text.size(), sizeof copy - 1);
    std::memcpy(copy, text.data(), length);
    copy[length] = '\0';
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, consumed = 0;
    if (std::sscanf(copy, "%d-%d-%d %d:%d:%d%n", &year, &month, &day, &hour, &minute, &second, &consumed) != 6) {
        if (exact) return false;
        out += text;
        return true;
    }
    const char* rest = copy + consumed;
    long nanoseconds = 0;
    if (*rest == '.') {
        long scale = 100000000;
        for (++rest; std::isdigit(static_cast<unsigned char>(*rest)); ++rest, scale /= 10) {
            nanoseconds += (*rest - '0') * scale;
        }
    }
    if (exact && nanoseconds % 1000000 == 0) return false;
    while (*rest == ' ') ++rest;
    char sign = *rest == '-' ? '-' : '+';
    int offsetHour = 0, offsetMinute = 0;
    if (*rest == '+' || *rest == '-') std::sscanf(rest + 1, "%d:%d", &offsetHour, &offsetMinute);
    AppendDate(out, year, month, day);
    AppendClockFraction(out, hour, minute, second, nanoseconds, fractionDigits);
    out += sign;
    AppendDigits(out, offsetHour, 2);
    out += ':';
    AppendDigits(out, offsetMinute, 2);
    return true;
}

bool TOdbcColumn::AppendFullerText(SQLULEN row, std::string& out) const {
    if (digits_ <= kMilliDigits || IsNull(row)) return false;
    const int digits = std::min<int>(digits_, kMaxFractionDigits);
    if (kind_ == Kind::Offset) return AppendOffsetText(CellText(row), digits, true, out);
    if (kind_ != Kind::Timestamp) return false;
    SQL_TIMESTAMP_STRUCT t;
    std::memcpy(&t, Cell(row), sizeof t);
    if (t.fraction % 1000000 == 0) return false;
    AppendDate(out, t.year, t.month, t.day);
    AppendClockFraction(out, t.hour, t.minute, t.second, static_cast<long>(t.fraction), digits);
    return true;
}

}  // namespace stilbrook
