#include "log/StreamLogAppender.h"

#include "log/LogTime.h"

namespace stilbrook {

void TStreamLogAppender::WriteLine(std::FILE* stream, const std::string& text) {
    std::string line = "[" + FormatLogTimeNow() + "] " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

}  // namespace stilbrook
