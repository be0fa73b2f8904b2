/*
 * Picks a single destination for each report line, so a set appender keeps this call from using
 * the file name.
 */
#include "base/Outputer.h"

#include "log/FileLogAppender.h"

namespace stilbrook {

void TOutputer::WriteLine(const std::string& text) const {
    if (logAppender_ != nullptr) {
        logAppender_->Append(text);
        return;
    }
    if (logFile_.empty()) return;
    TFileLogAppender::AppendLine(logFile_, text);
}

}  // namespace stilbrook
