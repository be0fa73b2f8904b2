#pragma once

#include <string>

#include "app/CmdLineProcessor.h"

namespace stilbrook {

class TConvertSessionObjectFactory;

/// Loads a session file and runs it with a log outputer.
class TConvertSessionCmdHandler {
public:
    explicit TConvertSessionCmdHandler(TConvertSessionObjectFactory& factory) : factory_(factory) {}

    /// Runs the session, reporting to `logFile` (standard output when empty).
    TRunStatus Execute(const std::string& sessionFile, const std::string& logFile);

private:
    TConvertSessionObjectFactory& factory_;
};

}  // namespace stilbrook
