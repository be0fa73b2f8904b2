#pragma once

#include <cstdint>
#include <string>

#include "engine/ProgressMonitor.h"

namespace stilbrook {

/// A monitor that shows nothing.
class TMockProgressMonitor : public TProgressMonitor {
public:
    void SetTotal(std::int64_t) override {}
    void Progress(std::int64_t) override {}
    void Finish(std::int64_t) override {}
    void Reset() override {}
    void ShowMessage(const std::string&) override {}
    void ShowStatus(const std::string&) override {}
};

}  // namespace stilbrook
