#pragma once

#include <cstdint>
#include <string_view>

namespace stilbrook {

/// Severity of a log line; ordered so that a line passes an appender whose
/// level is not above it.
enum class LogLevel : std::uint8_t { Debug = 0, Info = 1, Warn = 2, Error = 3, Fatal = 4 };

/// The prefix a logger puts before the text ("[error]\t" ...). Values outside
/// the known range are marked as debug.
std::string_view LogLevelPrefix(LogLevel level);

}  // namespace stilbrook
