#pragma once

#include <functional>

class QAction;
class QCloseEvent;
class QString;
class QsciLexer;
class QsciScintilla;
class QToolBar;
class QWidget;

namespace stilbrook {

/// The code editor of every query text: the lexer in the fixed-pitch font,
/// UTF-8, line numbers, brace matching, auto-indent and a scroll width that
/// follows the longest line. The editor takes the lexer.
void SetUpCodeEditor(QsciScintilla& editor, QsciLexer* lexer);

/// What Run executes: the selection as it is now when there is one, else
/// the whole text. Asks the editor itself, because QScintilla's own
/// selection flag is only brought up to date when the editor repaints: after
/// Ctrl+A and typing, it still claimed the old selection.
QString TextToRun(QsciScintilla& editor);

/// Whether the editor's text may be dropped (its window closes, a file
/// replaces it): yes when
/// the user has not changed it since it was set, opened or saved; else the
/// user is asked, as editors do: Save (through `save`, which says whether
/// it saved), Discard, or Cancel, which keeps the window.
bool MayDropText(QWidget& owner, QsciScintilla& editor, const std::function<bool()>& save);
/// A query window's close: ignored when the user keeps the changed text
/// (see `MayDropText`); a save that fails is reported and keeps it too.
void CloseUnlessTextKept(QCloseEvent& event, QWidget& owner, QsciScintilla& editor,
                         const std::function<bool()>& save);

/// The Run button of a query window on `tools` (hint "Execute"), also F5,
/// F8 and Ctrl+Enter anywhere in `form`.
QAction* AddExecuteAction(QWidget& form, QToolBar& tools, const std::function<void()>& run);

}  // namespace stilbrook
