#pragma once

#include <QProgressBar>

#include <algorithm>
#include <limits>

#include "ui/controls/QtControl.h"
#include "controls/ProgressBarControl.h"

namespace stilbrook {

/// A QProgressBar. Its range is an int, so counts above that are scaled.
class TQtProgressBarControl : public TQtControlOf<TProgressBarControl, QProgressBar> {
public:
    using TQtControlOf::TQtControlOf;

    std::int64_t Maximum() const override { return maximum_; }
    void SetMaximum(std::int64_t maximum) override {
        maximum_ = maximum;
        scale_ = std::max<std::int64_t>(1, maximum / std::numeric_limits<int>::max() + 1);
        Widget()->setRange(0, static_cast<int>(maximum / scale_));
    }
    void SetPosition(std::int64_t position) override {
        Widget()->setValue(static_cast<int>(std::clamp<std::int64_t>(position, 0, maximum_) / scale_));
    }

private:
    std::int64_t maximum_ = 100;
    std::int64_t scale_ = 1;
};

}  // namespace stilbrook
