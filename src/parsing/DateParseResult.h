#pragma once

#include <cstdint>
#include <iosfwd>

#include "parsing/DateTimeValue.h"

namespace stilbrook {

/// A date read from text: the clock time exactly as written, plus the offset
/// from UTC when the text states one ("Z", "+01:00", "GMT+1", "UTC"), so that
/// a writer can store the true instant without the clock time being altered.
struct TDateParseResult {
    TDateTimeValue Value;
    bool HasOffset = false;
    /// Minutes east of UTC ("+01:00" is 60, "-05:30" is -330).
    int OffsetMinutes = 0;

    /// The instant in milliseconds since 1970-01-01 UTC; a text without an
    /// offset is read as UTC.
    std::int64_t ToUnixMilliseconds() const;

    friend bool operator==(const TDateParseResult&, const TDateParseResult&) = default;
};

std::ostream& operator<<(std::ostream& out, const TDateParseResult& result);

}  // namespace stilbrook
