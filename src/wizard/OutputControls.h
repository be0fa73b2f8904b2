#pragma once

#include "engine/MessageList.h"
#include "engine/ProgressControls.h"

namespace stilbrook {

class TLabelControl;
class TProgressBarControl;
class TTextControl;

/// A convert page's bar and labels as a progress monitor sees them (the
/// status is the notify label), and its output memo as the run's message
/// list.
class TOutputControls : public TProgressControls, public TMessageList {
public:
    /// None owned; `output` may be null for a bar without a memo.
    TOutputControls(TProgressBarControl& progress, TLabelControl& notify, TLabelControl& message,
                    TLabelControl& percent, TTextControl* output)
        : progress_(progress), notify_(notify), message_(message), percent_(percent), output_(output) {}

    std::int64_t BarMaximum() const override;
    void SetBarMaximum(std::int64_t maximum) override;
    void SetBarPosition(std::int64_t position) override;
    std::string StatusText() const override;
    void SetStatusText(const std::string& text) override;
    void SetMessageText(const std::string& text) override;
    void SetPercentText(const std::string& text) override;

    void AddLine(const std::string& text) override;
    void Clear() override;

private:
    TProgressBarControl& progress_;
    TLabelControl& notify_;
    TLabelControl& message_;
    TLabelControl& percent_;
    TTextControl* output_;
};

}  // namespace stilbrook
