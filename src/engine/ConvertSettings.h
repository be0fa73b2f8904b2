#pragma once

namespace stilbrook {

/// Process-wide settings of data processing, set once at start-up.
class TConvertSettings {
public:
    /// The largest step by which the progress display advances.
    static int ProgressStepCap();
    static void SetProgressStepCap(int cap);
};

}  // namespace stilbrook
