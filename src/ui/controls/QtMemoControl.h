#pragma once

#include <QPlainTextEdit>
#include <QScrollBar>

#include "ui/controls/QtControl.h"
#include "controls/TextControl.h"

namespace stilbrook {

/// A multi-line text; lines added go at the end and stay in view.
class TQtMemoControl : public TQtControlOf<TTextControl, QPlainTextEdit> {
public:
    using TQtControlOf::TQtControlOf;

    std::string Text() const override { return ToStdString(Widget()->toPlainText()); }
    void SetText(const std::string& text) override { Widget()->setPlainText(ToQString(text)); }
    void AppendLine(const std::string& line) override {
        Widget()->appendPlainText(ToQString(line));
        Widget()->verticalScrollBar()->setValue(Widget()->verticalScrollBar()->maximum());
    }
    void SetReadOnly(bool readOnly) override { Widget()->setReadOnly(readOnly); }
};

}  // namespace stilbrook
