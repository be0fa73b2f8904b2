#include "ui/query/MongoQueryForm.h"

#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>
#include <vector>

#include "mongo/MongoConnection.h"
#include "mongo/MongoQueryRunner.h"
#include "ui/controls/EditorParts.h"
#include "ui/controls/WaitCursor.h"

namespace stilbrook {

TMongoQueryForm::TMongoQueryForm(TMongoConnection& connection, QWidget* parent)
    : QWidget(parent), connection_(connection) {
    setObjectName(QStringLiteral("TMongoQueryForm"));
    auto* tools = new QToolBar(this);
    AddExecuteAction(*this, *tools, [this] { Run(); });
    editor_ = new QsciScintilla(this);
    editor_->setObjectName(QStringLiteral("edtQuery"));
    SetUpCodeEditor(*editor_, new QsciLexerJavaScript);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblStatus"));
    result_ = new QPlainTextEdit(this);
    result_->setObjectName(QStringLiteral("memResult"));
    result_->setReadOnly(true);
    result_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(editor_);
    split->addWidget(result_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(tools);
    layout->addWidget(split, 1);
    layout->addWidget(status_);
}

void TMongoQueryForm::SetQuery(const std::string& query) { editor_->setText(QString::fromStdString(query)); }

std::string TMongoQueryForm::Query() const { return editor_->text().toStdString(); }

QString TMongoQueryForm::StatusText() const { return status_->text(); }

QString TMongoQueryForm::ResultText() const { return result_->toPlainText(); }

void TMongoQueryForm::Run() {
    QString text = editor_->hasSelectedText() ? editor_->selectedText() : editor_->text();
    if (text.trimmed().isEmpty()) return;
    TWaitCursor wait;
    try {
        std::vector<std::string> documents;
        // A limit the query gives is kept; without one the window shows a page.
        const bool limited = text.toLower().contains(QStringLiteral(".limit("));
        std::int64_t found = TMongoQueryRunner::RunQueryText(connection_.Client(), text.trimmed().toStdString(),
                                                             documents, limited ? 0 : kPageSize);
        QString shown;
        for (const std::string& document : documents) shown += QString::fromStdString(document) + "\n";
        result_->setPlainText(shown);
        status_->setStyleSheet(QString());
        const QString lower = text.toLower();
        bool find = lower.contains(QStringLiteral(".find")) && !lower.contains(QStringLiteral(".count("));
        status_->setText(!find ? QStringLiteral("Done") : found == 0 ? QStringLiteral("Empty")
                                                                     : QStringLiteral("First %1").arg(found));
    } catch (const std::exception& error) {
        status_->setStyleSheet(QStringLiteral("color: #c62828;"));
        status_->setText(QString::fromStdString(error.what()));
    }
}

}  // namespace stilbrook
