#pragma once

#include <Qsci/qsciscintilla.h>

#include "ui/controls/QtControl.h"
#include "controls/TextControl.h"

namespace stilbrook {

/// A code editor (QScintilla). Typing is not a change the wizard hears of.
class TQtCodeEditorControl : public TQtControlOf<TTextControl, QsciScintilla> {
public:
    using TQtControlOf::TQtControlOf;

    std::string Text() const override { return ToStdString(Widget()->text()); }
    void SetText(const std::string& text) override { Widget()->setText(ToQString(text)); }
    void AppendLine(const std::string& line) override { Widget()->append(ToQString("\n" + line)); }
    void SetReadOnly(bool readOnly) override { Widget()->setReadOnly(readOnly); }
};

}  // namespace stilbrook
