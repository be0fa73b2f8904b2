/*
 * Turns a clock time into an instant by subtracting its offset, so 01:00 at +60 minutes is
 * midnight UTC, and prints the two together.
 */
#include "parsing/DateParseResult.h"

#include <ostream>

namespace stilbrook {

std::int64_t TDateParseResult::ToUnixMilliseconds() const {
    const std::int64_t offset = HasOffset ? OffsetMinutes * 60'000LL : 0;
    return Value.ToUnixMilliseconds() - offset;
}

std::ostream& operator<<(std::ostream& out, const TDateParseResult& result) {
    out << result.Value;
    if (result.HasOffset) {
        out << " offset " << result.OffsetMinutes << " min";
    }
    return out;
}

}  // namespace stilbrook
