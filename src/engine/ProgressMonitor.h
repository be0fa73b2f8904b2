#pragma once

#include <cstdint>
#include <string>

namespace stilbrook {

/// Shows the progress of a count towards a total.
class TProgressMonitor {
public:
    virtual ~TProgressMonitor() = default;

    virtual void SetTotal(std::int64_t total) = 0;
    virtual void Progress(std::int64_t count) = 0;
    virtual void Finish(std::int64_t count) = 0;
    virtual void Reset() = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void ShowStatus(const std::string& text) = 0;

    /// Refresh every `n` counts; 0 counts as 1.
    void SetStep(std::int64_t n) { step_ = n == 0 ? 1 : n; }
    std::int64_t Step() const { return step_; }

    double StartTime = 0;
    std::string UnitWord = "records";

private:
    std::int64_t step_ = 1;
};

}  // namespace stilbrook
