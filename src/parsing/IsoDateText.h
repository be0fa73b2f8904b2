#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace stilbrook {

/// The quick reading of dates in the forms SQL Server's driver and our
/// reader write them: "yyyy-mm-dd", "yyyy-mm-dd hh24:mi:ss" or
/// "yyyy-mm-ddThh24:mi:ss", the last two also with a fixed number of
/// fraction digits. It answers only for a valid date and time in exactly the
/// form asked for, and then answers what TDateFormatParser reads under the
/// matching layout; for any other text it answers nothing, and the caller
/// reads the text the slow way, with whatever that makes of it.
class TIsoDateText {
public:
    /// The form of a layout name, or nothing when the layout is another.
    static std::optional<TIsoDateText> ForLayout(std::string_view layout);

    /// Milliseconds since 1970-01-01 00:00:00 (the clock read as UTC;
    /// sub-millisecond digits cut off), or nothing.
    std::optional<std::int64_t> Milliseconds(std::string_view text) const;

private:
    TIsoDateText(char separator, int fractionDigits) : separator_(separator), fractionDigits_(fractionDigits) {}

    /// Between the date and the time: ' ' or 'T'.
    char separator_;
    /// -1: the date alone; 0: a time without fraction.
    int fractionDigits_;
};

}  // namespace stilbrook
