#pragma once

#include <QSignalBlocker>
#include <QSpinBox>

#include "ui/controls/QtControl.h"
#include "controls/SpinControl.h"

namespace stilbrook {

/// A QSpinBox; what the user types or steps raises the change.
class TQtSpinControl : public TQtControlOf<TSpinControl, QSpinBox> {
public:
    explicit TQtSpinControl(QSpinBox* spin) : TQtControlOf(spin) {
        QObject::connect(spin, &QSpinBox::valueChanged, spin, [this](int) {
            if (!setting_) FireUserChange();
        });
    }
    std::int64_t Value() const override { return Widget()->value(); }
    void SetValue(std::int64_t value) override {
        setting_ = true;
        Widget()->setValue(static_cast<int>(std::min<std::int64_t>(value, Widget()->maximum())));
        setting_ = false;
    }

private:
    bool setting_ = false;
};

}  // namespace stilbrook
