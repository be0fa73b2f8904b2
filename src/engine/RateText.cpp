#include "engine/RateText.h"

#include <algorithm>
#include <cmath>

namespace stilbrook {

std::string RateText(std::int64_t rows, double milliseconds) {
    const double seconds = std::max(milliseconds, 1.0) / 1000.0;
    return std::to_string(std::llround(static_cast<double>(rows) / seconds)) + " rows/s";
}

}  // namespace stilbrook
