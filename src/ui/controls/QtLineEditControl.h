#pragma once

#include <QLineEdit>
#include <QSignalBlocker>

#include "ui/controls/QtControl.h"
#include "controls/TextControl.h"

namespace stilbrook {

/// A one-line edit; the user's typing raises the change.
class TQtLineEditControl : public TQtControlOf<TTextControl, QLineEdit> {
public:
    explicit TQtLineEditControl(QLineEdit* edit) : TQtControlOf(edit) {
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this](const QString&) { FireUserChange(); });
    }
    std::string Text() const override { return ToStdString(Widget()->text()); }
    void SetText(const std::string& text) override {
        QSignalBlocker block(Widget());
        Widget()->setText(ToQString(text));
    }
    void AppendLine(const std::string& line) override { SetText(Text() + line); }
    void SetReadOnly(bool readOnly) override { Widget()->setReadOnly(readOnly); }
    /// For a browse button beside the edit: a name the user chose.
    void UserChose(const std::string& text) {
        SetText(text);
        FireUserChange();
    }
};

}  // namespace stilbrook
