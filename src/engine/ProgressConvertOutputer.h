#pragma once

#include <string>

#include "engine/ConvertOutputer.h"
#include "engine/GUIProgressMonitor.h"
#include "engine/MessageList.h"

namespace stilbrook {

/// The outputer of the graphical run: a progress monitor and a message list.
class TProgressConvertOutputer : public TConvertOutputer {
public:
    TGUIProgressMonitor& Monitor() { return monitor_; }
    /// The page's message list (not owned; may be absent).
    void SetMessageList(TMessageList* messageList) { messageList_ = messageList; }
    /// The message while the run goes ("Converting..."); each refresh of the
    /// bar adds the item's rows per second to it. Empty: the message is left
    /// as it is.
    void SetRunningText(const std::string& text) { runningText_ = text; }
    /// What the last item to end with errors or over a limit showed in the
    /// message; empty when none did since `Clear`.
    const std::string& EndMessage() const { return endMessage_; }

    void Clear() override;
    void Output(const std::string& text) override;
    void StatusError() override;
    void StatusLimit() override {}
    void StatusStart() override;
    void StatusEnd() override;
    void StatusProgress() override;

    /// The refresh step for a total: every row below 100, every 10th below
    /// 1,000, every 100th up to 9,999, then a hundredth of the total; never
    /// above `cap`.
    static std::int64_t StepFor(std::int64_t total, std::int64_t cap);

private:
    TGUIProgressMonitor monitor_;
    TMessageList* messageList_ = nullptr;
    std::string runningText_;
    std::string endMessage_;
};

}  // namespace stilbrook
