#pragma once

#include <cstdint>
#include <string>

namespace stilbrook {

/// A date and time of day down to the nanosecond, as a parameter carries it.
struct TQueryTimestamp {
    int Year = 1900;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    /// Below the second: 0 to 999,999,999.
    std::uint32_t Nanoseconds = 0;

    bool operator==(const TQueryTimestamp&) const = default;
};

/// One value for a `?` of a statement, typed as the server is to receive
/// it: the driver sends it apart from the statement's text, so no value
/// can change what a statement does and none loses digits on the way.
///
/// Text goes as UTF-16 (nvarchar), binary values as bytes (varbinary),
/// integers as bigint, numbers as float, a timestamp with its whole
/// fraction (datetime2(7) on the wire: FreeTDS sends every timestamp so),
/// a date as date (those before 1601 as ISO 8601 text: FreeTDS counts
/// their days wrong), a GUID as uniqueidentifier. A NULL keeps the type it
/// stands for: SQL Server converts no nvarchar, not even a NULL one, to
/// varbinary.
class TQueryParam {
public:
    enum class Type { Text, Integer, Double, Binary, Timestamp, Date, Guid };

    TQueryParam() = default;
    static TQueryParam Null(Type type = Type::Text);
    /// `utf8` is UTF-8 text.
    static TQueryParam Text(std::string utf8);
    static TQueryParam Integer(std::int64_t value);
    static TQueryParam Double(double value);
    /// `bytes` are the value's bytes, not their hexadecimal text.
    static TQueryParam Binary(std::string bytes);
    /// `scale` (0 to 7) is how many fraction digits the value has and is shown with.
    static TQueryParam Timestamp(const TQueryTimestamp& value, int scale = 7);
    /// A date: the clock of `value` is ignored.
    static TQueryParam Date(const TQueryTimestamp& value);
    /// `bytes` are the 16 bytes in the order of the text form's hex digits.
    static TQueryParam Guid(const std::string& bytes);

    Type GetType() const { return type_; }
    bool IsNull() const { return null_; }
    /// Text as UTF-8, binary and GUID bytes.
    const std::string& Bytes() const { return bytes_; }
    std::int64_t AsInteger() const { return integer_; }
    double AsDouble() const { return double_; }
    const TQueryTimestamp& AsTimestamp() const { return timestamp_; }
    int Scale() const { return scale_; }

    /// The value as a T-SQL literal, for logs and messages only: NULL, 42,
    /// 0.5, N'it''s', 0x0AFF, '2024-02-29T13:14:15.1234567', '2024-02-29',
    /// '{6F9619FF-8B86-D011-B42D-00C04FC964FF}'.
    std::string Shown() const;

    bool operator==(const TQueryParam&) const = default;

private:
    Type type_ = Type::Text;
    bool null_ = true;
    std::string bytes_;
    std::int64_t integer_ = 0;
    double double_ = 0;
    TQueryTimestamp timestamp_;
    int scale_ = 0;
};

}  // namespace stilbrook
