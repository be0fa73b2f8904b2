#pragma once

#include <string>

#include "log/LogLevel.h"

namespace stilbrook {

/// What a run tells its user on the way, besides its report lines: a staging
/// collection dropped or swapped in, a server that did not answer and the
/// retry, a recovery. It goes to the run log of a command-line run (the
/// "cmdline" logger) and to the debug log ("Global").
class TRunLog {
public:
    static void Log(LogLevel level, const std::string& text);
    static void Info(const std::string& text) { Log(LogLevel::Info, text); }
    static void Warn(const std::string& text) { Log(LogLevel::Warn, text); }
};

}  // namespace stilbrook
