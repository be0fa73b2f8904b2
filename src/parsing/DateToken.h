#pragma once

#include <string_view>

namespace stilbrook {

/// What one capture group of a layout's expression holds.
enum class TDateToken {
    None,
    Year4,
    Year2,
    /// "19" or "20" in front of a two-digit year ("yyyymmdd").
    Century,
    MonthDigits,
    MonthDigits2,
    MonthWord,
    Day,
    Day2,
    Hour,
    Minute,
    Second,
    /// Fraction digits of any count ("f", "ff").
    Fraction,
    Fraction3,
    Fraction6,
    Fraction7,
    Fraction9,
    /// The day-half designator ("AM", "PM").
    DayHalf,
    /// "GMT" or "UTC" written out.
    ZoneName,
    OffsetHour,
    OffsetMinute,
};

/// The token named by one of the fourteen known group texts ("(\d{4})" is
/// Year4, ...); None for any other group text ("(\d)", "(19|20)", "(GMT)").
TDateToken TokenOfGroup(std::string_view groupText);

/// "YEAR_4_REG" and the like for the fourteen tokens named by group texts,
/// an empty text for the others.
std::string_view TokenName(TDateToken token);

}  // namespace stilbrook
