#include "ui/query/SqlForm.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QStyle>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <set>
#include <exception>
#include <optional>

#include "log/Log.h"
#include "log/Logger.h"
#include "platform/Exceptions.h"
#include "platform/FileIo.h"
#include "platform/LocaleInfo.h"
#include "platform/TextUtil.h"
#include "sqlserver/DBHelper.h"
#include "sqlserver/MsSqlDBDictionary.h"
#include "sqlserver/TableInfo.h"
#include "tools/EditableSelect.h"
#include "tools/GridUpdateSql.h"
#include "session/RecentList.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniQuery.h"
#include "ui/controls/EditorParts.h"
#include "ui/controls/FileRequest.h"
#include "tools/ServerMessageText.h"
#include "tools/SqlWindowRun.h"
#include "ui/controls/QtControl.h"
#include "ui/controls/WaitCursor.h"
#include "ui/query/GridCopy.h"
#include "ui/query/PanDBGrid.h"
#include "ui/query/QueryResultModel.h"
#include "ui/query/QueryToolBar.h"
#include "ui/query/RecordNavigator.h"
#include "ui/query/TextViewerForm.h"

namespace stilbrook {

TSqlForm::TSqlForm(TUniConnection& connection, const TDBHelper& helper, QWidget* parent)
    : QWidget(parent), connection_(connection), helper_(helper),
      run_(std::make_unique<TSqlWindowRun>(connection, helper)) {
    setObjectName(QStringLiteral("TSqlForm"));
    editor_ = new QsciScintilla(this);
    editor_->setObjectName(QStringLiteral("edtSql"));
    SetUpCodeEditor(*editor_, new QsciLexerSQL);
    auto* tools = new TQueryToolBar(*this, *editor_, QStringLiteral("Open Sql File"), QStringLiteral("Save Sql"),
                                    {[this] { OpenFile(); }, [this] { SaveFile(); }, [this] { Run(); }});
    ChooseFile = [this](bool save) {
        const QString caption = save ? QStringLiteral("Save Sql") : QStringLiteral("Open Sql File");
        return TFileRequest{caption, QStringLiteral("Sql file (*.sql)"), QStringLiteral("sql"), {}, save}.AskInDialog(this);
    };

    CreateGridPanel();
    messages_ = new QPlainTextEdit(this);
    messages_->setObjectName(QStringLiteral("memInfo"));
    messages_->setReadOnly(true);
    results_ = new QTabWidget(this);
    results_->setObjectName(QStringLiteral("tabResults"));
    results_->setDocumentMode(true);
    results_->addTab(gridPanel_, QStringLiteral("Results"));
    results_->addTab(messages_, QStringLiteral("Messages"));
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

void TSqlForm::CreateGridPanel() {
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
    navigator_ = new TRecordNavigator(this);
    gridPanel_ = new QWidget(this);
    auto* gridLayout = new QVBoxLayout(gridPanel_);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(2);
    gridLayout->addWidget(navigator_);
    gridLayout->addWidget(grid_, 1);
    ConnectNavigator();
    UpdateNavigator();
}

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
    setNull_ = add("actSetNull", QStringLiteral("Set Null"), QStringLiteral("Set Field To NULL"),
                   [this] { SetNullInGrid(); });
    setNull_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    setNull_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
}

void TSqlForm::ConnectNavigator() {
    using TButton = TRecordNavigator::TButton;
    auto on = [this](TButton button, const std::function<void()>& act) {
        connect(navigator_->Action(button), &QAction::triggered, this, [this, act] { RunUserAction(this, act); });
    };
    auto current = [this] { return grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1; };
    on(TButton::First, [this] { MoveTo(0); });
    on(TButton::Prior, [this, current] { MoveTo(std::max(current() - 1, 0)); });
    on(TButton::Next, [this, current] { MoveTo(current() + 1); });
    on(TButton::Last, [this] {
        if (model_ == nullptr) return;
        TWaitCursor wait;
        model_->FetchAll();
        MoveTo(model_->rowCount() - 1);
    });
    on(TButton::Insert, [this] { InsertRow(); });
    on(TButton::Delete, [this] { DeleteRow(); });
    on(TButton::Edit, [this] { EditCell(); });
    on(TButton::Post, [this] { Post(); });
    on(TButton::Cancel, [this] { CancelEdits(); });
    on(TButton::Refresh, [this] { Refresh(); });
}

void TSqlForm::UpdateNavigator() {
    using TButton = TRecordNavigator::TButton;
    const bool rows = model_ != nullptr;
    const bool editable = GridEditable();
    for (TButton button : {TButton::First, TButton::Prior, TButton::Next, TButton::Last, TButton::Refresh}) {
        navigator_->Action(button)->setEnabled(rows);
    }
    for (TButton button : {TButton::Insert, TButton::Delete, TButton::Edit, TButton::Post, TButton::Cancel}) {
        navigator_->Action(button)->setEnabled(editable);
    }
    paste_->setEnabled(editable);
    setNull_->setEnabled(editable);
}

bool TSqlForm::GridEditable() const { return model_ != nullptr && model_->Editable(); }

void TSqlForm::MoveTo(int row) {
    if (model_ == nullptr || model_->rowCount() == 0) return;
    row = std::clamp(row, 0, model_->rowCount() - 1);
    const int column = grid_->currentIndex().isValid() ? grid_->currentIndex().column() : 0;
    grid_->setCurrentIndex(model_->index(row, column));
    grid_->scrollTo(grid_->currentIndex());
}

void TSqlForm::InsertRow() {
    if (!GridEditable()) return;
    grid_->CommitEdit();
    const int column = grid_->currentIndex().isValid() ? grid_->currentIndex().column() : 0;
    const int row = model_->InsertRow();
    grid_->setCurrentIndex(model_->index(row, column));
    grid_->scrollTo(grid_->currentIndex());
}

void TSqlForm::DeleteRow() {
    if (!GridEditable() || !grid_->currentIndex().isValid()) return;
    grid_->CancelEdit();
    model_->DeleteRow(grid_->currentIndex().row());
}

void TSqlForm::EditCell() {
    if (GridEditable() && grid_->currentIndex().isValid()) grid_->edit(grid_->currentIndex());
}

void TSqlForm::SetNullInGrid() {
    if (!GridEditable() || !grid_->currentIndex().isValid()) return;
    grid_->CancelEdit();
    model_->setData(grid_->currentIndex(), QVariant());
}

void TSqlForm::Post() {
    if (!GridEditable()) return;
    grid_->CommitEdit();
    if (!model_->HasEdits()) return;
    try {
        ApplyStatements(model_->PendingStatements(*updates_));
    } catch (const std::exception& error) {
        ShowApplyFailure(ServerMessageText(error));
        return;
    }
    Refresh();
}

void TSqlForm::ApplyStatements(const std::vector<TGridStatement>& statements) {
    // One query, so one session: the transaction spans every statement.
    TUniQuery apply(connection_);
    auto execute = [&apply](const std::string& sql, std::vector<TQueryParam> params, bool keyed) {
        apply.SQL = sql;
        apply.Params = std::move(params);
        std::int64_t affected = -1;
        apply.Execute([&affected](std::int64_t rows) { affected = rows; });
        apply.Close();
        if (keyed && affected == 0) throw EStilbrook("Record not found or changed by another user");
    };
    execute("BEGIN TRANSACTION", {}, false);
    try {
        for (const TGridStatement& statement : statements) {
            // The values are bound; the log shows them written in.
            TLog::GetLogger().Info("TSqlForm.Post: " + statement.Shown);
            execute(statement.Sql, statement.Params, statement.Keyed());
        }
        execute("COMMIT TRANSACTION", {}, false);
    } catch (...) {
        try {
            execute("ROLLBACK TRANSACTION", {}, false);
        } catch (const std::exception& error) {
            TLog::GetLogger().Error(std::string("TSqlForm.Post: rollback failed: ") + error.what());
        }
        throw;
    }
}

void TSqlForm::ShowApplyFailure(const std::string& message) {
    TLog::GetLogger().Error("TSqlForm.Post: " + message);
    // The grid stays in front with its edits; the status line points at the message.
    AddMessage(QString::fromStdString(message), true);
    AddMessage(QString(), true);
    status_->setStyleSheet(QStringLiteral("color: #c62828;"));
    status_->setText(QString::fromStdString(message));
}

void TSqlForm::CancelEdits() {
    if (!GridEditable()) return;
    grid_->CancelEdit();
    model_->CancelEdits();
}

void TSqlForm::Refresh() {
    if (model_ == nullptr || lastRun_.isEmpty()) return;
    grid_->CancelEdit();
    RunText(lastRun_);
}

std::unique_ptr<TGridUpdateSql> TSqlForm::EditTarget(const TUniQuery& query) const {
    std::optional<TEditableSelect::TTable> table = TEditableSelect::Table(query.SQL);
    if (!table) return nullptr;
    const std::string schema = table->Schema.empty() ? std::string("dbo") : table->Schema;
    std::unique_ptr<TTableInfo> info;
    try {
        TMsSqlDBDictionary dictionary;
        dictionary.SetConnection(connection_);
        info = dictionary.GetTableInfo(schema, table->Name);
    } catch (const std::exception& error) {
        TLog::GetLogger().Warn(std::string("TSqlForm: the rows stay read-only: ") + error.what());
        return nullptr;
    }
    if (info->PrimaryKey.Empty()) return nullptr;
    std::vector<TGridUpdateSql::TColumn> columns;
    std::set<std::string> seen;
    int keys = 0;
    for (int i = 0; i < query.FieldCount(); ++i) {
        const std::string& name = query.FieldName(i);
        const bool known = std::any_of(info->Columns.begin(), info->Columns.end(),
                                       [&](const std::string& column) { return SameText(column, name); });
        if (!known || !seen.insert(LowerCase(name)).second) return nullptr;
        const bool key = info->PrimaryKey.Contains(name);
        keys += key ? 1 : 0;
        columns.push_back({name, query.FieldKind(i), key, query.FieldTypeName(i), query.FieldServerType(i),
                           query.FieldScale(i)});
    }
    if (keys != static_cast<int>(info->PrimaryKey.Size())) return nullptr;
    return std::make_unique<TGridUpdateSql>(helper_, helper_.QualifiedName(schema, table->Name), std::move(columns),
                                            TLocaleInfo::FromUserLocale().DecimalSeparator);
}

void TSqlForm::ChooseGridFont() {
    std::optional<QFont> font = ChooseFont(grid_->font());
    if (!font) return;
    grid_->setFont(*font);
    grid_->verticalHeader()->setDefaultSectionSize(QFontMetrics(*font).height() + 6);
}

QFont TSqlForm::GridFont() const { return grid_->font(); }

void TSqlForm::PasteToGrid() {
    if (!GridEditable() || !grid_->currentIndex().isValid()) return;
    grid_->CancelEdit();
    model_->setData(grid_->currentIndex(), QApplication::clipboard()->text());
}

void TSqlForm::SetSql(const std::string& sql) {
    editor_->setText(QString::fromStdString(sql));
    editor_->setModified(false);
}

std::string TSqlForm::Sql() const { return editor_->text().toStdString(); }

void TSqlForm::LoadFile(const std::string& fileName) {
    std::optional<std::string> text = ReadFileIfExists(fileName);
    if (!text) throw EStilbrook(FileErrorMessage("Can not read", fileName, ENOENT));
    SetSql(*text);
    TRecentList(kRecentFilesKey).Add(fileName);
}

void TSqlForm::OpenFile() {
    if (!MayDropText(*this, *editor_, [this] { return SaveFile(); })) return;
    const std::string file = ChooseFile(false);
    if (!file.empty()) LoadFile(file);
}

bool TSqlForm::SaveFile() {
    if (editor_->text().isEmpty()) return false;
    const std::string file = ChooseFile(true);
    if (file.empty()) return false;
    WriteWholeFile(file, Sql());
    editor_->setModified(false);
    TRecentList(kRecentFilesKey).Add(file);
    QMessageBox::information(this, QStringLiteral("Stilbrook"),
                             QStringLiteral("Sql File \"%1\" Saved").arg(QString::fromStdString(file)));
    return true;
}

void TSqlForm::closeEvent(QCloseEvent* event) {
    CloseUnlessTextKept(*event, *this, *editor_, [this] { return SaveFile(); });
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
    const QString text = TextToRun(*editor_);
    if (text.trimmed().isEmpty()) return;
    RunText(text);
}

void TSqlForm::RunText(const QString& text) {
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
    for (const TSqlMessage& message : run_->Messages()) AddMessage(QString::fromStdString(message.Text), message.Failure);
    if (run_->ReturnedRows()) {
        lastRun_ = text;
        ShowRows();
    } else {
        ShowMessages();
    }
    ShowRunStatus();
}

void TSqlForm::ShowRunStatus() {
    // The first failure is the one that stopped the run.
    auto failure = std::find_if(failures_.begin(), failures_.end(), [](const QString& line) { return !line.isEmpty(); });
    if (failure == failures_.end()) {
        // A connection found lost and opened again is said once, before the rest.
        const std::string notice = run_->Notice().empty() ? std::string() : run_->Notice() + "  ";
        status_->setText(QString::fromStdString(notice + run_->StatusText()));
        return;
    }
    status_->setStyleSheet(QStringLiteral("color: #c62828;"));
    status_->setText(*failure);
}

void TSqlForm::CellClicked(int row, int column) {
    if (model_ == nullptr || !model_->OpensInViewer(column)) return;
    if (model_->IsNull(row, column)) return;
    TTextViewerForm viewer(this);
    viewer.Execute(model_->Value(row, column));
}

void TSqlForm::CopyFromGrid() {
    if (model_ == nullptr) return;
    const QString text = TGridCopy::Text(*grid_, *model_);
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void TSqlForm::ShowMessages() { results_->setCurrentWidget(messages_); }

void TSqlForm::ShowRows() {
    std::unique_ptr<TUniQuery> query = run_->TakeQuery();
    updates_ = EditTarget(*query);
    auto* model = new TQueryResultModel(std::move(query), grid_);
    model->SetEditable(updates_ != nullptr);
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
    UpdateNavigator();
    grid_->resizeColumnsToContents();
    // Long texts would push the other columns out of sight.
    for (int column = 0; column < model->columnCount(); ++column) {
        if (grid_->columnWidth(column) > 200) grid_->setColumnWidth(column, 200);
    }
    results_->setCurrentWidget(gridPanel_);
}

}  // namespace stilbrook
