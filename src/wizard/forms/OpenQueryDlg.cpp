#include "wizard/forms/OpenQueryDlg.h"

#include <Qsci/qscilexersql.h>

#include <QFontDatabase>

#include "ui_OpenQueryDlg.h"

namespace stilbrook {

TOpenQueryDlg::TOpenQueryDlg() : TNextPageDlg(QStringLiteral("TOpenQueryDlg")), ui_(std::make_unique<Ui::TOpenQueryDlg>()) {
    ui_->setupUi(WorkArea());
    SetUpEditor();
}

TOpenQueryDlg::~TOpenQueryDlg() = default;

void TOpenQueryDlg::SetUpEditor() {
    QsciScintilla* editor = ui_->edtSql;
    auto* lexer = new QsciLexerSQL(editor);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    lexer->setDefaultFont(fixed);
    lexer->setFont(fixed);
    editor->setLexer(lexer);
    editor->setUtf8(true);
    editor->setMarginLineNumbers(0, true);
    editor->setMarginWidth(0, QStringLiteral("0000"));
    editor->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    editor->setAutoIndent(true);
    // The horizontal scroll bar follows the longest line instead of a fixed width.
    editor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1);
    editor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1);
    // QScintilla's own context menu: Undo, Redo, Cut, Copy, Paste, Delete, Select All.
    connect(ui_->btnWordWrap, &QToolButton::toggled, editor, [editor](bool on) {
        editor->setWrapMode(on ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    });
}

}  // namespace stilbrook
