#pragma once

#include <string>

namespace stilbrook {

/// Access to the process-wide debug log for the log viewer and error reports.
class TDebugHelper {
public:
    static std::string GetLogText();
    static void ClearLog();
};

}  // namespace stilbrook
