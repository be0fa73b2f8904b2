#pragma once

#include "app/App.h"

namespace stilbrook {

/// An application that processes data: it sets the process-wide data settings.
class TDataApp : public TApp {
public:
    static constexpr int kProgressStepCap = 1000;

    /// Sets the progress step cap.
    void InitSettings() override;

protected:
    TDataApp() = default;
};

}  // namespace stilbrook
