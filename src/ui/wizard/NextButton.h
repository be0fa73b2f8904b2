#pragma once

#include <QPushButton>

namespace stilbrook {

/// A wizard page's Next: one press moves one page. The pages stand in the
/// same place, so the second press of a double click (or of two quick
/// clicks) lands on the next page's Next and would skip that page; a press
/// that comes within the double-click time of the press that last acted,
/// on any page, is dropped, as is a held Enter's repeat.
class TNextButton : public QPushButton {
public:
    TNextButton(const QString& caption, QWidget* parent);

    /// Whether a key event is Enter held down: the page it moved to would
    /// take the repeats as its own Next.
    static bool IsRepeatedEnter(const QKeyEvent& event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    /// The second press of a double click is not a second Next.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace stilbrook
