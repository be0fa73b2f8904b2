#include "ui/wizard/OpenQueryDlg.h"

#include <Qsci/qscilexersql.h>


#include "ui/controls/EditorParts.h"
#include "ui_OpenQueryDlg.h"

namespace stilbrook {

TOpenQueryDlg::TOpenQueryDlg() : TNextPageDlg(QStringLiteral("TOpenQueryDlg")), ui_(std::make_unique<Ui::TOpenQueryDlg>()) {
    ui_->setupUi(WorkArea());
    SetUpEditor();
}

TOpenQueryDlg::~TOpenQueryDlg() = default;

void TOpenQueryDlg::SetUpEditor() {
    QsciScintilla* editor = ui_->edtSql;
    SetUpCodeEditor(*editor, new QsciLexerSQL);
    // QScintilla's own context menu: Undo, Redo, Cut, Copy, Paste, Delete, Select All.
    connect(ui_->btnWordWrap, &QToolButton::toggled, editor, [editor](bool on) {
        editor->setWrapMode(on ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    });
}

}  // namespace stilbrook
