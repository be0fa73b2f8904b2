#pragma once

#include <QCheckBox>
#include <QSignalBlocker>

#include "ui/controls/QtControl.h"
#include "controls/CheckControl.h"

namespace stilbrook {

/// A QCheckBox; only the user's click raises the change.
class TQtCheckControl : public TQtControlOf<TCheckControl, QCheckBox> {
public:
    explicit TQtCheckControl(QCheckBox* check) : TQtControlOf(check) {
        QObject::connect(check, &QCheckBox::clicked, check, [this](bool) { FireUserChange(); });
    }
    bool Checked() const override { return Widget()->isChecked(); }
    void SetChecked(bool checked) override {
        QSignalBlocker block(Widget());
        Widget()->setChecked(checked);
    }
};

}  // namespace stilbrook
