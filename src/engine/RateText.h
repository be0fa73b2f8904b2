#pragma once

#include <cstdint>
#include <string>

namespace stilbrook {

/// "<n> rows/s" for `rows` done in `milliseconds`, rounded to whole rows; a
/// time under a millisecond counts as one.
std::string RateText(std::int64_t rows, double milliseconds);

}  // namespace stilbrook
