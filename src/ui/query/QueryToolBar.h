#pragma once

#include <QStyle>
#include <QToolBar>

#include <functional>

class QsciScintilla;

namespace stilbrook {

/// The vertical tool bar both query windows open with: Open, Save, Clear,
/// Run (F5, F8, Ctrl+Enter), Stop (runs are short and on the window's
/// thread, so it stays disabled) and the Word Wrap toggle of the editor.
class TQueryToolBar : public QToolBar {
public:
    struct THandlers {
        std::function<void()> Open;
        std::function<void()> Save;
        std::function<void()> Run;
    };

    TQueryToolBar(QWidget& form, QsciScintilla& editor, const QString& openHint, const QString& saveHint,
                  const THandlers& handlers);

    /// A further button; its handler runs as a user action of `form`.
    QAction* Add(const char* name, QStyle::StandardPixmap icon, const QString& caption, const QString& hint,
                 const std::function<void()>& handler);

private:
    QWidget& form_;
};

}  // namespace stilbrook
