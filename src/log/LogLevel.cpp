#include "log/LogLevel.h"

namespace stilbrook {

std::string_view LogLevelPrefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "[info]\t";
        case LogLevel::Warn: return "[warn]\t";
        case LogLevel::Error: return "[error]\t";
        case LogLevel::Fatal: return "[fatal]\t";
        default: return "[debug]\t";
    }
}

}  // namespace stilbrook
