#pragma once

#include "engine/ConvertOutputer.h"

namespace stilbrook {

/// The outputer of the command-line run: error texts, the limit text and the
/// summary of each item go to the run's log file.
class TLogConvertOutputer : public TConvertOutputer {
public:
    void StatusError() override;
    void StatusLimit() override;
    void StatusStart() override {}
    /// The source and destination descriptions, then
    /// "<n> records    Elapsed: hh:mm:ss.zzz[.  <e> rows can not convert.]".
    void StatusEnd() override;
    void StatusProgress() override {}

    /// Without a log appender or a log file, report lines go to standard
    /// output instead.
    void SetStandardOutputFallback(bool on) { standardOutput_ = on; }
    void Output(const std::string& text) override;

private:
    bool standardOutput_ = false;
};

}  // namespace stilbrook
