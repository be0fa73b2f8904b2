#include "ui/query/SqlForm.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QStyle>
#include <QStackedWidget>
#include <QPlainTextEdit>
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
#include "session/RecentList.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniQuery.h"
#include "ui/controls/EditorParts.h"
#include "tools/SqlWindowRun.h"
#include "ui/controls/QtControl.h"
#include "ui/controls/WaitCursor.h"
#include "ui/query/GridCopy.h"
#include "ui/query/PanDBGrid.h"
#include "ui/query/QueryResultModel.h"
#include "ui/query/QueryToolBar.h"
#include "ui/query/TextViewerForm.h"

namespace stilbrook {

TSqlForm::TSqlForm(TUniConnection& connection, const TDBHelper& helper, QWidget* parent)
    : QWidget(parent), run_(std::make_unique<TSqlWindowRun>(connection, helper)) {
    setObjectName(QStringLiteral("TSqlForm"));
    editor_ = new QsciScintilla(this);
    editor_->setObjectName(QStringLiteral("edtSql"));
    SetUpCodeEditor(*editor_, new QsciLexerSQL);
    auto* tools = new TQueryToolBar(*this, *editor_, QStringLiteral("Open Sql File"), QStringLiteral("Save Sql"),
                                    {[this] { OpenFile(); }, [this] { SaveFile(); }, [this] { Run(); }});
    ChooseFile = [this](bool save) {
        QFileDialog dialog(this, save ? QStringLiteral("Save Sql") : QStringLiteral("Open Sql File"), QString(),
                           QStringLiteral("Sql file (*.sql)"));
        dialog.setDefaultSuffix(QStringLiteral("sql"));
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::string();
        return dialog.selectedFiles().first().toStdString();
    };

    ChooseFont = [this](const QFont& current) -> std::optional<QFont> {
        bool chosen = false;
        QFont font = QFontDialog::getFont(&chosen, current, this);
        return chosen ? std::optional<QFont>(font) : std::nullopt;
    };

    grid_ = new TPanDBGrid(this);
    grid_->setObjectName(QStringLiteral("SqlGrid"));
    grid_->setAlternatingRowColors(true);
    grid_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    AddGridActions();
    connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        RunUserAction(this, [this, index] { CellClicked(index.row(), index.column()); });
    });
    grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
    messages_ = new QPlainTextEdit(this);
    messages_->setObjectName(QStringLiteral("memInfo"));
    messages_->setReadOnly(true);
    results_ = new QStackedWidget(this);
    results_->addWidget(grid_);
    results_->addWidget(messages_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblStatus"));
    run_->OnProgress = [this](const std::string& text) {
        messages_->setPlainText(QString::fromStdString(text));
        QCoreApplication::processEvents();
    };

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(editor_);
    split->addWidget(results_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    auto* work = new QHBoxLayout;
    work->addWidget(tools);
    work->addWidget(split, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(work, 1);
    layout->addWidget(status_);
}

TSqlForm::~TSqlForm() = default;

void TSqlForm::AddGridActions() {
    auto add = [this](const char* name, const QString& text, const QString& hint, const std::function<void()>& act) {
        auto* action = new QAction(text, grid_);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, [this, act] { RunUserAction(this, act); });
        grid_->addAction(action);
        return action;
    };
    add("actGridFont", QStringLiteral("Font"), QStringLiteral("Font"), [this] { ChooseGridFont(); });
    QAction* copy = add("actCopyFromGrid", QStringLiteral("Copy"), QStringLiteral("Copy From Grid"),
                        [this] { CopyFromGrid(); });
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    paste_ = add("actPasteToGrid", QStringLiteral("Paste"), QStringLiteral("Paste To Grid"), [this] { PasteToGrid(); });
    paste_->setShortcut(QKeySequence::Paste);
    paste_->setShortcutContext(Qt::WidgetShortcut);
    // Pasting needs rows that can be edited, which this grid cannot yet.
    paste_->setEnabled(false);
}

void TSqlForm::ChooseGridFont() {
    std::optional<QFont> font = ChooseFont(grid_->font());
    if (!font) return;
    grid_->setFont(*font);
    grid_->verticalHeader()->setDefaultSectionSize(QFontMetrics(*font).height() + 6);
}

QFont TSqlForm::GridFont() const { return grid_->font(); }

void TSqlForm::PasteToGrid() {}

void TSqlForm::SetSql(const std::string& sql) { editor_->setText(QString::fromStdString(sql)); }

std::string TSqlForm::Sql() const { return editor_->text().toStdString(); }

void TSqlForm::LoadFile(const std::string& fileName) {
    std::optional<std::string> text = ReadFileIfExists(fileName);
    if (!text) throw EStilbrook(FileErrorMessage("Can not read", fileName, ENOENT));
    SetSql(*text);
    TRecentList(kRecentFilesKey).Add(fileName);
}

void TSqlForm::OpenFile() {
    const std::string file = ChooseFile(false);
    if (!file.empty()) LoadFile(file);
}

void TSqlForm::SaveFile() {
    if (editor_->text().isEmpty()) return;
    const std::string file = ChooseFile(true);
    if (file.empty()) return;
    WriteWholeFile(file, Sql());
    TRecentList(kRecentFilesKey).Add(file);
    QMessageBox::information(this, QStringLiteral("Stilbrook"),
                             QStringLiteral("Sql File \"%1\" Saved").arg(QString::fromStdString(file)));
}

QString TSqlForm::StatusText() const { return status_->text(); }

QString TSqlForm::MessageText() const { return messages_->toPlainText(); }

bool TSqlForm::ShowsMessages() const { return results_->currentWidget() == messages_; }

QStringList TSqlForm::FailureLines() const { return failures_; }

void TSqlForm::AddMessage(const QString& text, bool failure) {
    if (failure) {
        failures_.append(text);
        messages_->appendHtml(QStringLiteral("<span style=\"color:#c62828\">%1</span>").arg(text.toHtmlEscaped()));
    } else {
        messages_->appendPlainText(text);
    }
}

void TSqlForm::Run() {
    QString text = editor_->hasSelectedText() ? editor_->selectedText() : editor_->text();
    if (text.trimmed().isEmpty()) return;
    status_->clear();
    status_->setStyleSheet(QString());
    failures_.clear();
    messages_->setPlainText(QStringLiteral("Executing..."));
    ShowMessages();
    {
        TWaitCursor wait;
        run_->Run(text.toStdString());
    }
    messages_->clear();
    if (run_->ReturnedRows()) {
        ShowRows();
        status_->setText(QString::fromStdString(run_->StatusText()));
        return;
    }
    for (const TSqlMessage& message : run_->Messages()) AddMessage(QString::fromStdString(message.Text), message.Failure);
    ShowMessages();
}

void TSqlForm::CellClicked(int row, int column) {
    if (model_ == nullptr || !model_->OpensInViewer(column)) return;
    if (model_->IsNull(row, column)) return;
    TTextViewerForm viewer(this);
    viewer.Execute(model_->CopyText(row, column));
}

void TSqlForm::CopyFromGrid() {
    if (model_ == nullptr) return;
    const QString text = TGridCopy::Text(*grid_, *model_);
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void TSqlForm::ShowMessages() { results_->setCurrentWidget(messages_); }

void TSqlForm::ShowRows() {
    auto* model = new TQueryResultModel(run_->TakeQuery(), grid_);
    // The rows read stay in sight; the status line says why no more come.
    model->OnError = [this](const std::string& message) {
        failures_.append(QString::fromStdString(message));
        status_->setStyleSheet(QStringLiteral("color: #c62828;"));
        status_->setText(QString::fromStdString(message));
    };
    QAbstractItemModel* old = grid_->model();
    grid_->setModel(model);
    delete old;
    model_ = model;
    grid_->ClearSelectOptions();
    grid_->resizeColumnsToContents();
    // Long texts would push the other columns out of sight.
    for (int column = 0; column < model->columnCount(); ++column) {
        if (grid_->columnWidth(column) > 200) grid_->setColumnWidth(column, 200);
    }
    results_->setCurrentWidget(grid_);
}

}  // namespace stilbrook
