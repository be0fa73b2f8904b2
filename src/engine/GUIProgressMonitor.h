#pragma once

#include <cstdint>
#include <string>

#include "engine/ProgressMonitor.h"

namespace stilbrook {

class TProgressControls;

/// A monitor over a progress bar and status, percent and message labels. An
/// unknown total (-1) lets the bar's maximum grow with the count.
class TGUIProgressMonitor : public TProgressMonitor {
public:
    /// Takes the controls (not owned); the unit word becomes "records".
    void Setup(TProgressControls* controls);

    void SetTotal(std::int64_t total) override;
    /// Refreshes only when `count` is a multiple of the step.
    void Progress(std::int64_t count) override;
    void Finish(std::int64_t count) override;
    void Reset() override;
    void ShowMessage(const std::string& text) override;
    void ShowStatus(const std::string& text) override;
    /// Appends "    " + text to the status label.
    void AppendStatus(const std::string& text);

    bool TotalUnknown() const { return totalUnknown_; }
    std::int64_t Total() const { return total_; }

private:
    void MoveBar(std::int64_t position);
    void ShowPercent(std::int64_t count);
    std::string ProgressText(std::int64_t count) const;

    TProgressControls* controls_ = nullptr;
    bool totalUnknown_ = false;
    std::int64_t total_ = 0;
};

}  // namespace stilbrook
