#pragma once

#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <string>

namespace stilbrook {

/// Runs what a control's signal asks of the wizard; an error reaches the
/// user in a message box (and the log) instead of leaving the event loop.
void RunUserAction(QWidget* widget, const std::function<void()>& action);

inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }
inline std::string ToStdString(const QString& text) { return text.toStdString(); }

/// The part every control wrapper shares: a widget it does not own (the
/// form does) and its name, visibility, enabling and focus.
template <class TBase, class TWidget>
class TQtControlOf : public TBase {
public:
    explicit TQtControlOf(TWidget* widget) : widget_(widget) {}

    std::string Name() const override { return ToStdString(widget_->objectName()); }
    void SetVisible(bool visible) override { widget_->setVisible(visible); }
    bool IsVisible() const override { return !widget_->isHidden(); }
    void SetEnabled(bool enabled) override { widget_->setEnabled(enabled); }
    bool IsEnabled() const override { return widget_->isEnabled(); }
    void SetFocus() override { widget_->setFocus(Qt::OtherFocusReason); }

    TWidget* Widget() const { return widget_; }

protected:
    /// The user changed the value: tell the wizard.
    void FireUserChange() {
        RunUserAction(widget_, [this] { this->UserChanged(); });
    }

private:
    TWidget* widget_;
};

}  // namespace stilbrook
