#pragma once

#include "engine/MessageList.h"
#include "engine/ProgressControls.h"

namespace stilbrook {

class TOutputUIPackage;

/// The convert page's output controls as the run's progress monitor and
/// message list see them: the bar, the status (notify), message and percent
/// labels, and the output memo.
class TOutputControls : public TProgressControls, public TMessageList {
public:
    explicit TOutputControls(TOutputUIPackage& package) : package_(package) {}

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
    TOutputUIPackage& package_;
};

}  // namespace stilbrook
