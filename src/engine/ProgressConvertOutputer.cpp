#include "engine/ProgressConvertOutputer.h"

#include <algorithm>

#include "engine/ConvertSettings.h"
#include "engine/ConvertStatus.h"
#include "engine/ElapsedText.h"
#include "engine/RateText.h"

namespace stilbrook {

std::int64_t TProgressConvertOutputer::StepFor(std::int64_t total, std::int64_t cap) {
    std::int64_t step = 0;
    if (total < 100) {
        step = 1;
    } else if (total < 1000) {
        step = 10;
    } else if (total <= 9999) {
        step = 100;
    } else {
        step = (total + 99) / 100;
    }
    return std::min(step, cap);
}

void TProgressConvertOutputer::Clear() {
    if (messageList_) messageList_->Clear();
    endMessage_.clear();
    monitor_.Reset();
}

void TProgressConvertOutputer::Output(const std::string& text) {
    if (messageList_) messageList_->AddLine(text);
    TConvertOutputer::Output(text);
}

void TProgressConvertOutputer::StatusError() { Output(Status().LastError); }

void TProgressConvertOutputer::StatusStart() {
    monitor_.StartTime = TConvertStatus::NowMs();
    monitor_.SetTotal(Status().TotalRows);
    monitor_.SetStep(StepFor(Status().TotalRows, TConvertSettings::ProgressStepCap()));
    monitor_.Progress(0);
}

void TProgressConvertOutputer::StatusProgress() {
    const TConvertStatus& status = Status();
    monitor_.Progress(status.Converted);
    // On the bar's own refreshes only: a label set after every row would
    // cost the run more than it shows.
    if (runningText_.empty() || status.Converted <= 0 || status.Converted % monitor_.Step() != 0) return;
    monitor_.ShowMessage(runningText_ + "    " + RateText(status.Converted, status.ElapsedMs()));
}

void TProgressConvertOutputer::StatusEnd() {
    const TConvertStatus& status = Status();
    monitor_.SetTotal(status.TotalRows);
    monitor_.Finish(status.Converted);
    std::string text = std::to_string(status.Converted) + " " + monitor_.UnitWord +
                       ",    Elapsed: " + ElapsedText(status.EndTime - status.StartTime, true);
    if (!status.SourceText.empty() && !status.DestText.empty()) {
        text += ".    " + status.SourceText + ",    " + status.DestText;
    }
    text += ".    ";
    if (status.Errors > 0) text += std::to_string(status.Errors) + " rows can not convert.";
    monitor_.ShowStatus(text);
    Output(text);
    std::string message = status.LastError.empty() ? "" : "Error, please see log.    ";
    message += status.LimitText;
    if (message.empty()) return;
    monitor_.ShowMessage(message);
    endMessage_ = message;
}

}  // namespace stilbrook
