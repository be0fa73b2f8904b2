#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace stilbrook::tds {

/// A date and/or time of day with an optional UTC offset, parsed from the
/// text forms stored in SQLite ("2024-05-01 13:45:00.1234567 +02:00").
class TemporalValue {
public:
    static std::optional<TemporalValue> Parse(std::string_view text);
    /// The current local time as "YYYY-MM-DD HH:MM:SS.fff" (getdate()).
    static std::string NowText(bool utc, int fractionDigits);

    /// Canonical text for a wire value: any of date (days since 0001-01-01),
    /// time (100 ns ticks, printed with fractionDigits) and UTC offset.
    static std::string Format(std::optional<int64_t> daysSinceYearOne, std::optional<int64_t> ticks,
                              std::optional<int> offsetMinutes, int fractionDigits);

    /// Orders two stored texts by the moment they stand for, as SQL Server
    /// compares dates and times: "2024-01-02 03:04:05.123" equals
    /// "2024-01-02T03:04:05.1230000", a datetimeoffset counts as its UTC
    /// instant. Texts that are no date or time follow, by their bytes.
    static int Compare(std::string_view a, std::string_view b);
    /// The collation that gives Compare to SQLite; the tables' date and time
    /// columns are declared with it.
    static constexpr const char* kCollation = "tds_temporal";

    /// Days since 0001-01-01 (the wire form of date and datetime2).
    int64_t DaysSinceYearOne() const;
    /// Days since 1900-01-01 (datetime and smalldatetime).
    int64_t DaysSince1900() const;
    /// Time of day in 100 ns units.
    int64_t Ticks() const { return ticks_; }
    int OffsetMinutes() const { return offsetMinutes_; }
    /// Shifts the value by minutes (used to turn local time into UTC).
    TemporalValue ShiftedByMinutes(int64_t minutes) const;

private:
    int year_ = 1900, month_ = 1, day_ = 1;
    int64_t ticks_ = 0;
    int offsetMinutes_ = 0;
};

}  // namespace stilbrook::tds
