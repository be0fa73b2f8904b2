#include "log/StreamLogAppender.h"

#include <cerrno>
#include <cstring>

#include "log/LogTime.h"

namespace stilbrook {

bool TStreamLogAppender::WriteLine(std::FILE* stream, const std::string& text) {
    std::string line = "[" + FormatLogTimeNow() + "] " + text + "\n";
    bool written = std::fwrite(line.data(), 1, line.size(), stream) == line.size();
    return std::fflush(stream) == 0 && written;
}

void TStreamLogAppender::Write(const std::string& text) {
    if (beforeLine_) beforeLine_();
    if (!failed_) {
        if (WriteLine(stream_, text) || fallback_ == nullptr) return;
        failed_ = true;
        std::string reason = std::strerror(errno);
        WriteLine(fallback_, "The report cannot be written to its stream (" + reason +
                                 "); the rest of it follows here.");
    }
    WriteLine(fallback_, text);
}

}  // namespace stilbrook
