#include "ui/controls/EditorParts.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QMessageBox>
#include <QStyle>
#include <QToolBar>

#include "ui/controls/QtControl.h"

namespace stilbrook {

void SetUpCodeEditor(QsciScintilla& editor, QsciLexer* lexer) {
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    lexer->setParent(&editor);
    lexer->setDefaultFont(fixed);
    lexer->setFont(fixed);
    editor.setLexer(lexer);
    editor.setUtf8(true);
    editor.setMarginLineNumbers(0, true);
    editor.setMarginWidth(0, QStringLiteral("0000"));
    editor.setBraceMatching(QsciScintilla::SloppyBraceMatch);
    editor.setAutoIndent(true);
    editor.SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1);
    editor.SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1);
}

QString TextToRun(QsciScintilla& editor) {
    if (editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEMPTY) != 0) return editor.text();
    const auto from = static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
    const auto to = static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND));
    return editor.text(from, to);
}

bool MayDropText(QWidget& owner, QsciScintilla& editor, const std::function<bool()>& save) {
    // An emptied editor has nothing to lose.
    if (!editor.isModified() || editor.text().isEmpty()) return true;
    // A child window's caption is its frame's, the tab's text.
    const QWidget* frame = owner.parentWidget();
    const QString caption = frame != nullptr && !frame->windowTitle().isEmpty() ? frame->windowTitle() : owner.windowTitle();
    const auto answer = QMessageBox::question(
        &owner, QStringLiteral("Stilbrook"),
        QStringLiteral("The text of \"%1\" has changed. Save it first?").arg(caption),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Discard) return true;
    if (answer == QMessageBox::Save) return save();
    return false;
}

void CloseUnlessTextKept(QCloseEvent& event, QWidget& owner, QsciScintilla& editor,
                         const std::function<bool()>& save) {
    bool mayClose = false;
    RunUserAction(&owner, [&] { mayClose = MayDropText(owner, editor, save); });
    if (!mayClose) event.ignore();
}

QAction* AddExecuteAction(QWidget& form, QToolBar& tools, const std::function<void()>& run) {
    QAction* action = tools.addAction(form.style()->standardIcon(QStyle::SP_MediaPlay), QStringLiteral("Run"));
    action->setObjectName(QStringLiteral("actRun"));
    action->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::Key_F8), QKeySequence(Qt::CTRL | Qt::Key_Return)});
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    action->setToolTip(QStringLiteral("Execute: the selection, or all (F5, F8, Ctrl+Enter)"));
    form.addAction(action);
    QObject::connect(action, &QAction::triggered, &form, run);
    return action;
}

}  // namespace stilbrook
