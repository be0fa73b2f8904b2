#pragma once

#include <QLabel>

#include "ui/controls/QtControl.h"
#include "controls/LabelControl.h"

namespace stilbrook {

class TQtLabelControl : public TQtControlOf<TLabelControl, QLabel> {
public:
    using TQtControlOf::TQtControlOf;
    std::string Text() const override { return ToStdString(Widget()->text()); }
    void SetText(const std::string& text) override { Widget()->setText(ToQString(text)); }
    void SetHint(const std::string& hint) override { Widget()->setToolTip(ToQString(hint)); }
    void SetColor(TLabelColor color) override {
        switch (color) {
            case TLabelColor::Good: Widget()->setStyleSheet(QStringLiteral("color: #1a7f37;")); break;
            case TLabelColor::Bad: Widget()->setStyleSheet(QStringLiteral("color: #c62828;")); break;
            case TLabelColor::Normal: Widget()->setStyleSheet(QString()); break;
        }
    }
};

}  // namespace stilbrook
