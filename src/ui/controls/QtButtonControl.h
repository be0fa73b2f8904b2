#pragma once

#include <QAbstractButton>

#include "ui/controls/QtControl.h"
#include "controls/ButtonControl.h"

namespace stilbrook {

/// A push or tool button; its click is the change. Captions cross without
/// Qt's "&" marks, and a caption set from code keeps the button's keyboard
/// letter (Alt+letter) when the new caption has that letter.
class TQtButtonControl : public TQtControlOf<TButtonControl, QAbstractButton> {
public:
    explicit TQtButtonControl(QAbstractButton* button) : TQtControlOf(button) {
        QObject::connect(button, &QAbstractButton::clicked, button, [this](bool) { FireUserChange(); });
    }
    std::string Caption() const override { return ToStdString(WithoutMarks(Widget()->text())); }
    void SetCaption(const std::string& caption) override {
        Widget()->setText(WithKey(ToQString(caption), KeyOf(Widget()->text())));
    }

private:
    /// The letter after a single "&", or a null character.
    static QChar KeyOf(const QString& text) {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != QLatin1Char('&')) continue;
            if (text[i + 1] != QLatin1Char('&')) return text[i + 1];
            ++i;
        }
        return {};
    }
    static QString WithoutMarks(const QString& text) {
        QString plain;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
            plain += text[i];
        }
        return plain;
    }
    static QString WithKey(QString caption, QChar key) {
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (key.isNull()) return caption;
        const qsizetype at = caption.indexOf(key, 0, Qt::CaseInsensitive);
        if (at >= 0) caption.insert(at, QLatin1Char('&'));
        return caption;
    }
};

}  // namespace stilbrook
