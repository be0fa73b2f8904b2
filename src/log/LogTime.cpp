#include "log/LogTime.h"

#include <cstdio>
#include <ctime>

namespace stilbrook {

std::string FormatLogTime(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    auto seconds = system_clock::to_time_t(when);
    auto millis = duration_cast<milliseconds>(when.time_since_epoch()).count() % 1000;
    if (millis < 0) millis += 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d:%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return buffer;
}

std::string FormatLogTimeNow() { return FormatLogTime(std::chrono::system_clock::now()); }

}  // namespace stilbrook
