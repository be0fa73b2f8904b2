/*
 * Builds a vertical bar of icon buttons for an SQL editor and ties them to the owner's handlers.
 * Buttons made through Add run their handler as a user action of the form, while the Run button,
 * made by AddExecuteAction, gets the same wrapping by hand. Clear and Word Wrap act straight on
 * the editor, which must therefore exist before the bar is built.
 */
#include "ui/query/QueryToolBar.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>

#include "ui/controls/EditorParts.h"
#include "ui/controls/QtControl.h"

namespace stilbrook {

TQueryToolBar::TQueryToolBar(QWidget& form, QsciScintilla& editor, const QString& openHint, const QString& saveHint,
                             const THandlers& handlers)
    : QToolBar(&form), form_(form) {
    setOrientation(Qt::Vertical);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    Add("actOpenSql", QStyle::SP_DialogOpenButton, QStringLiteral("Open"), openHint, handlers.Open);
    Add("actSaveSql", QStyle::SP_DialogSaveButton, QStringLiteral("Save"), saveHint, handlers.Save);
    Add("actClear", QStyle::SP_DialogResetButton, QStringLiteral("Clear"), QStringLiteral("Clear Text"),
        [&editor] { editor.clear(); });
    QWidget* owner = &form;
    AddExecuteAction(form, *this, [owner, run = handlers.Run] { RunUserAction(owner, run); });
    Add("actStopExecute", QStyle::SP_MediaStop, QStringLiteral("Stop"), QStringLiteral("Stop Fetch"), [] {})
        ->setEnabled(false);
    QAction* wrap = Add("actWordWrap", QStyle::SP_ToolBarHorizontalExtensionButton, QStringLiteral("Wrap"),
                        QStringLiteral("Word Wrap"), [] {});
    wrap->setCheckable(true);
    // Wrapping follows toggled rather than triggered, so a setChecked from code reaches the editor
    // too; that is why the handler given to Add is empty.
    connect(wrap, &QAction::toggled, &editor,
            [&editor](bool on) { editor.setWrapMode(on ? QsciScintilla::WrapWord : QsciScintilla::WrapNone); });
}

QAction* TQueryToolBar::Add(const char* name, QStyle::StandardPixmap icon, const QString& caption,
                            const QString& hint, const std::function<void()>& handler) {
    QAction* action = addAction(style()->standardIcon(icon), caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    QWidget* owner = &form_;
    // The handler is captured by value, since the caller's function may be a temporary gone before
    // the first click.
    connect(action, &QAction::triggered, this, [owner, handler] { RunUserAction(owner, handler); });
    return action;
}

}  // namespace stilbrook
