#pragma once

#include <QAbstractButton>

#include "ui/controls/QtControl.h"
#include "wizard/controls/ButtonControl.h"

namespace stilbrook {

/// A push or tool button; its click is the change.
class TQtButtonControl : public TQtControlOf<TButtonControl, QAbstractButton> {
public:
    explicit TQtButtonControl(QAbstractButton* button) : TQtControlOf(button) {
        QObject::connect(button, &QAbstractButton::clicked, button, [this](bool) { FireUserChange(); });
    }
    std::string Caption() const override { return ToStdString(Widget()->text()); }
    void SetCaption(const std::string& caption) override { Widget()->setText(ToQString(caption)); }
};

}  // namespace stilbrook
