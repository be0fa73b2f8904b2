#pragma once

#include "base/Outputer.h"

namespace stilbrook {

class TConvertStatus;

/// An outputer that also reports the events of the run status.
class TConvertOutputer : public TOutputer {
public:
    /// Points the status events at this outputer.
    void Bind() override;
    virtual void StatusError() = 0;
    virtual void StatusLimit() = 0;
    virtual void StatusStart() = 0;
    virtual void StatusEnd() = 0;
    virtual void StatusProgress() = 0;

    void SetStatus(TConvertStatus* status) { status_ = status; }
    TConvertStatus& Status() const;

private:
    TConvertStatus* status_ = nullptr;
};

}  // namespace stilbrook
