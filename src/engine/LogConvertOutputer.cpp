#include "engine/LogConvertOutputer.h"

#include <cstdio>

#include "engine/ConvertStatus.h"
#include "engine/ElapsedText.h"
#include "log/StreamLogAppender.h"

namespace stilbrook {

void TLogConvertOutputer::Output(const std::string& text) {
    if (LogAppender() == nullptr && LogFile().empty() && standardOutput_) {
        TStreamLogAppender::WriteLine(stdout, text);
        return;
    }
    TConvertOutputer::Output(text);
}

void TLogConvertOutputer::StatusError() { Output(Status().LastError); }

void TLogConvertOutputer::StatusLimit() { Output(Status().LimitText); }

void TLogConvertOutputer::StatusEnd() {
    const TConvertStatus& status = Status();
    std::string text = std::to_string(status.Converted) + " records" + "    Elapsed: " +
                       ElapsedText(status.EndTime - status.StartTime, true);
    if (status.Errors > 0) text += ".  " + std::to_string(status.Errors) + " rows can not convert.";
    if (!status.SourceText.empty() && !status.DestText.empty()) {
        Output(status.SourceText);
        Output(status.DestText);
    }
    Output(text);
}

}  // namespace stilbrook
