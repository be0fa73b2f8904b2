#pragma once

#include <functional>

class QAction;
class QsciLexer;
class QsciScintilla;
class QToolBar;
class QWidget;

namespace stilbrook {

/// The code editor of every query text: the lexer in the fixed-pitch font,
/// UTF-8, line numbers, brace matching, auto-indent and a scroll width that
/// follows the longest line. The editor takes the lexer.
void SetUpCodeEditor(QsciScintilla& editor, QsciLexer* lexer);

/// The Run button of a query window on `tools` (hint "Execute"), also F5,
/// F8 and Ctrl+Enter anywhere in `form`.
QAction* AddExecuteAction(QWidget& form, QToolBar& tools, const std::function<void()>& run);

}  // namespace stilbrook
