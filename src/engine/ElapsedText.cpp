#include "engine/ElapsedText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace stilbrook {

std::string ElapsedText(double milliseconds, bool withMilliseconds) {
    auto total = static_cast<std::int64_t>(milliseconds < 0 ? 0 : milliseconds);
    std::int64_t hours = total / 3600000;
    std::int64_t rest = total % 3600000;
    std::int64_t minutes = rest / 60000;
    rest %= 60000;
    char buffer[64];
    if (withMilliseconds) {
        std::snprintf(buffer, sizeof buffer, "%.2lld:%.2lld:%.2lld.%.3lld",
                      static_cast<long long>(hours), static_cast<long long>(minutes),
                      static_cast<long long>(rest / 1000), static_cast<long long>(rest % 1000));
    } else {
        auto seconds = static_cast<long long>(std::llround(static_cast<double>(rest) / 1000.0));
        std::snprintf(buffer, sizeof buffer, "%.2lld:%.2lld:%.2lld", static_cast<long long>(hours),
                      static_cast<long long>(minutes), seconds);
    }
    return buffer;
}

}  // namespace stilbrook
