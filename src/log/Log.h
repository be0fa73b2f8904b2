#pragma once

#include <string_view>

namespace stilbrook {

class TLogger;

/// The process-wide registry of loggers by name (names ignore case). A logger
/// is created on first request and lives until the process ends.
class TLog {
public:
    static constexpr std::string_view kGlobal = "Global";
    static constexpr std::string_view kCommandLine = "cmdline";

    static TLogger& GetLogger(std::string_view name);
    /// The logger "Global".
    static TLogger& GetLogger() { return GetLogger(kGlobal); }
};

}  // namespace stilbrook
