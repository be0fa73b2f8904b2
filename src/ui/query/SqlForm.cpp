#include "ui/query/SqlForm.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <cerrno>
#include <exception>
#include <optional>

#include "platform/Exceptions.h"
#include "platform/FileIo.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniQuery.h"
#include "ui/controls/EditorParts.h"
#include "ui/query/QueryResultModel.h"

namespace stilbrook {

TSqlForm::TSqlForm(TUniConnection& connection, QWidget* parent) : QWidget(parent), connection_(connection) {
    setObjectName(QStringLiteral("TSqlForm"));
    auto* tools = new QToolBar(this);
    AddExecuteAction(*this, *tools, [this] { Run(); });
    editor_ = new QsciScintilla(this);
    editor_->setObjectName(QStringLiteral("edtSql"));
    SetUpCodeEditor(*editor_, new QsciLexerSQL);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grdResult"));
    grid_->setAlternatingRowColors(true);
    grid_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblStatus"));

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(editor_);
    split->addWidget(grid_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(tools);
    layout->addWidget(split, 1);
    layout->addWidget(status_);
}

TSqlForm::~TSqlForm() = default;

void TSqlForm::SetSql(const std::string& sql) { editor_->setText(QString::fromStdString(sql)); }

std::string TSqlForm::Sql() const { return editor_->text().toStdString(); }

void TSqlForm::LoadFile(const std::string& fileName) {
    std::optional<std::string> text = ReadFileIfExists(fileName);
    if (!text) throw EStilbrook(FileErrorMessage("Can not read", fileName, ENOENT));
    SetSql(*text);
}

QString TSqlForm::StatusText() const { return status_->text(); }

void TSqlForm::ShowError(const QString& message) {
    status_->setStyleSheet(QStringLiteral("color: #c62828;"));
    status_->setText(message);
}

void TSqlForm::Run() {
    QString text = editor_->hasSelectedText() ? editor_->selectedText() : editor_->text();
    if (text.trimmed().isEmpty()) return;
    QElapsedTimer clock;
    clock.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        auto query = std::make_unique<TUniQuery>(connection_);
        query->SQL = text.toStdString();
        query->Open();
        bool rows = query->Active();
        auto* model = new TQueryResultModel(std::move(query), grid_);
        model->OnError = [this](const std::string& message) { ShowError(QString::fromStdString(message)); };
        QAbstractItemModel* old = grid_->model();
        grid_->setModel(model);
        delete old;
        model_ = model;
        grid_->resizeColumnsToContents();
        status_->setStyleSheet(QString());
        double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
        status_->setText(rows ? QStringLiteral("%1%2 rows, %3 s")
                                    .arg(model->rowCount())
                                    .arg(model->AllFetched() ? QString() : QStringLiteral("+"))
                                    .arg(seconds, 0, 'f', 3)
                              : QStringLiteral("Done, %1 s").arg(seconds, 0, 'f', 3));
    } catch (const std::exception& error) {
        ShowError(QString::fromStdString(error.what()));
    }
    QApplication::restoreOverrideCursor();
}

}  // namespace stilbrook
