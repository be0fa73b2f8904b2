/*
 * Lets the user design a table in two grids, see the SQL for it and create it through a
 * TTableCreator. While the dialog is open the grids hold the design: WriteDesign fills them, and
 * ReadDesign builds a fresh TTableDesign from them for a type mode change, the SQL view, the check
 * and the creation. UseCreator must come before SetTableName, FillColumns or ShowTable, which all
 * need the creator. Ok checks the design, and ShowProblem leads the user to the faulty place or
 * Create runs the statements; only a successful run sets the result to true and closes the dialog.
 */
#include "ui/tools/CreateTableDlg.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableWidget>

#include "log/Log.h"
#include "log/Logger.h"
#include "platform/Exceptions.h"
#include "sqlserver/TableCreator.h"
#include "sqlserver/TableInfo.h"
#include "sqlserver/UniDBDictionary.h"
#include "tools/TableDesign.h"
#include "tools/TableDesignCheck.h"
#include "ui/controls/DialogLayout.h"
#include "ui/controls/EditorParts.h"
#include "ui/controls/QtControl.h"
#include "ui/controls/WaitCursor.h"
#include "ui/tools/GridCheckDelegate.h"
#include "ui/tools/GridComboDelegate.h"
#include "ui/tools/SqlMessageForm.h"
#include "ui_CreateTableDlg.h"

namespace stilbrook {

namespace {

/// Where the dialog's size and the grids' column widths are kept.
const char* const kLayoutKey = "Software\\Veltrane\\Stilbrook\\CreateTableDlg";

/// The type a row was shown with, kept on its Data Type cell.
constexpr int kDetectedTypeRole = Qt::UserRole + 1;

QTableWidgetItem* CheckItem(bool checked) {
    auto* item = new QTableWidgetItem;
    // The flags leave out Qt::ItemIsEditable, so the cell can be ticked but never opens a text
    // editor.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// A cell without an item reads as empty text, and in CellChecked as unticked, so the grids can be
// read without checking each cell first.
std::string CellText(const QTableWidget& grid, int row, int column) {
    const QTableWidgetItem* item = grid.item(row, column);
    return item != nullptr ? ToStdString(item->text()) : std::string();
}

bool CellChecked(const QTableWidget& grid, int row, int column) {
    const QTableWidgetItem* item = grid.item(row, column);
    return item != nullptr && item->checkState() == Qt::Checked;
}

/// The row the user picked, or -1.
int SelectedRow(const QTableWidget& grid) {
    const QModelIndexList selected = grid.selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

QStringList ToQStringList(const std::vector<std::string>& items) {
    QStringList list;
    for (const std::string& item : items) list << ToQString(item);
    return list;
}

}  // namespace

TCreateTableDlg::TCreateTableDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TCreateTableDlg>()) {
    ui_->setupUi(this);
    sqlEditor_ = new QsciScintilla(ui_->pnlSql);
    sqlEditor_->setObjectName(QStringLiteral("edtSql"));
    SetUpCodeEditor(*sqlEditor_, new QsciLexerSQL);
    sqlEditor_->setReadOnly(true);
    ui_->laySql->addWidget(sqlEditor_);
    ui_->stkView->setCurrentWidget(ui_->pnlDesign);
    sqlMessage_ = new TSqlMessageForm(this);
    if (parent != nullptr) sqlMessage_->CentreOn(parent);
    SetUpGrids();
    ConnectControls();
    layout_ = std::make_unique<TDialogLayout>(
        *this, kLayoutKey,
        std::vector<std::pair<const char*, QHeaderView*>>{{"Columns", ui_->grdColumns->horizontalHeader()},
                                                          {"Indexes", ui_->grdIndexes->horizontalHeader()}});
}

TCreateTableDlg::~TCreateTableDlg() = default;

void TCreateTableDlg::SetUpGrids() {
    typeDelegate_ = new TGridComboDelegate(true, this);
    ui_->grdColumns->setItemDelegateForColumn(kDataType, typeDelegate_);
    kindDelegate_ = new TGridComboDelegate(false, this);
    // WriteDesign compares an index's kind with this same list, so a kind added here is also
    // accepted there.
    kindDelegate_->SetItems({QString::fromLatin1(TTableInfo::kUnique), QString::fromLatin1(TTableInfo::kNonUnique)});
    ui_->grdIndexes->setItemDelegateForColumn(kIndexType, kindDelegate_);
    for (QTableWidget* grid : {ui_->grdColumns, ui_->grdIndexes}) {
        grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
        grid->horizontalHeader()->setHighlightSections(false);
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    }
    QHeaderView* columns = ui_->grdColumns->horizontalHeader();
    columns->setSectionResizeMode(kFieldName, QHeaderView::Stretch);
    columns->resizeSection(kDataType, 180);
    columns->resizeSection(kDefault, 130);
    auto* checks = new TGridCheckDelegate(this);
    // Each flag column is made as wide as its caption in the current font plus 28 pixels: a
    // caption of 60 pixels gives a width of 88.
    for (int flag : {kNotNull, kPrimaryKey, kAutoIncrement}) {
        ui_->grdColumns->setItemDelegateForColumn(flag, checks);
        const QString caption = ui_->grdColumns->horizontalHeaderItem(flag)->text();
        columns->resizeSection(flag, fontMetrics().horizontalAdvance(caption) + 28);
    }
    QHeaderView* indexes = ui_->grdIndexes->horizontalHeader();
    indexes->resizeSection(kIndexName, 220);
    indexes->setSectionResizeMode(kIndexColumns, QHeaderView::Stretch);
    indexes->resizeSection(kIndexType, 150);
}

void TCreateTableDlg::ConnectControls() {
    // Ties a button to a member function and runs it through RunUserAction. The handler is
    // captured by value, as the click comes after this method has returned.
    auto bind = [this](QAbstractButton* button, void (TCreateTableDlg::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { RunUserAction(this, [this, handler] { (this->*handler)(); }); });
    };
    bind(ui_->btnInsertColumn, &TCreateTableDlg::InsertColumn);
    bind(ui_->btnDeleteColumn, &TCreateTableDlg::DeleteColumn);
    bind(ui_->btnInsertIndex, &TCreateTableDlg::InsertIndex);
    bind(ui_->btnDeleteIndex, &TCreateTableDlg::DeleteIndex);
    bind(ui_->btnOK, &TCreateTableDlg::Ok);
    connect(ui_->btnCancel, &QPushButton::clicked, this, [this] {
        result_ = false;
        reject();
    });
    // The activated signal comes only from a choice by the user. The setCurrentIndex(0) calls in
    // FillColumns and ShowTable therefore do not run FieldTypeModeChanged over the types just
    // written.
    connect(ui_->cbbFieldTypeMode, &QComboBox::activated, this,
            [this](int) { RunUserAction(this, [this] { FieldTypeModeChanged(); }); });
    // This signal also comes for changes made by code, which is why the methods that write many
    // cells of this grid block it.
    connect(ui_->grdColumns, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { ColumnChanged(item); });

    auto* views = new QMenu(ui_->btnView);
    views->setObjectName(QStringLiteral("pmView"));
    QAction* sql = views->addAction(QStringLiteral("View SQL"));
    sql->setObjectName(QStringLiteral("miViewSql"));
    connect(sql, &QAction::triggered, this, [this] { RunUserAction(this, [this] { ViewSql(); }); });
    QAction* form = views->addAction(QStringLiteral("View Form"));
    form->setObjectName(QStringLiteral("miViewForm"));
    connect(form, &QAction::triggered, this, [this] { ViewForm(); });
    ui_->btnView->setMenu(views);
    // The button's own face goes to the view it does not show.
    connect(ui_->btnView, &QToolButton::clicked, this, [this] {
        RunUserAction(this, [this] {
            if (ui_->stkView->currentWidget() == ui_->pnlDesign) {
                ViewSql();
            } else {
                ViewForm();
            }
        });
    });
}

// Centres the dialog on its screen at the first showing only, so a later showing does not undo a
// move by the user.
void TCreateTableDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (centred_ || screen() == nullptr) return;
    centred_ = true;
    move(screen()->availableGeometry().center() - rect().center());
}

TTableCreator& TCreateTableDlg::Creator() const {
    if (creator_ == nullptr) throw EStilbrook("The create-table dialog has no table creator.");
    return *creator_;
}

// Fits the dialog to what the creator's database supports. Unsupported columns are hidden, not
// removed, so the column numbers stay the same and ReadDesign still reads their cells.
void TCreateTableDlg::UseCreator(TTableCreator& creator) {
    creator_ = &creator;
    typeDelegate_->SetItems(ToQStringList(creator.DataTypes));
    ui_->grdColumns->setColumnHidden(kDefault, !creator.SupportsDefaults());
    ui_->grdColumns->setColumnHidden(kNotNull, !creator.SupportsNotNull());
    ui_->grdColumns->setColumnHidden(kAutoIncrement, !creator.SupportsAutoIncrement());
    ui_->pgcDesign->setTabVisible(ui_->pgcDesign->indexOf(ui_->tsIndexes), creator.SupportsIndexes());
    QSignalBlocker quiet(ui_->cbbFieldTypeMode);
    ui_->cbbFieldTypeMode->clear();
    // Automatic detection must stay the first entry, because FillColumns and ShowTable choose it
    // by index 0.
    ui_->cbbFieldTypeMode->addItem(QString::fromLatin1(TTableDesign::kAutoDetect));
    ui_->cbbFieldTypeMode->addItems(ToQStringList(creator.TypeModes));
}

// Besides hiding the row buttons, this makes Ok close the dialog without checking or creating
// anything, and the result is not set to true.
void TCreateTableDlg::SetViewOnly(bool viewOnly) {
    viewOnly_ = viewOnly;
    for (QWidget* button : {ui_->btnInsertColumn, ui_->btnDeleteColumn, ui_->btnInsertIndex, ui_->btnDeleteIndex}) {
        button->setVisible(!viewOnly);
    }
}

void TCreateTableDlg::ShowSchemas(TUniDBDictionary& dictionary) {
    const bool schemas = dictionary.IsServerDatabase();
    // Hiding the box has a meaning beyond looks: ReadDesign leaves the schema empty when it is
    // hidden.
    ui_->lblSchema->setVisible(schemas);
    ui_->cbbSchema->setVisible(schemas);
    ui_->cbbSchema->clear();
    if (!schemas) return;
    ui_->cbbSchema->addItems(ToQStringList(dictionary.GetSchemas()));
    std::string schema = dictionary.CurrentSchema();
    // The default schema stands in when the dictionary names no current one. A name that is not in
    // the list gives index -1, which leaves no schema chosen.
    if (schema.empty()) schema = dictionary.GetDefaultSchema();
    ui_->cbbSchema->setCurrentIndex(ui_->cbbSchema->findText(ToQString(schema)));
}

void TCreateTableDlg::SetTableName(const std::string& name) {
    ui_->edtTableName->setText(ToQString(Creator().NormalizeTableName(name)));
}

// Only stores the name and type pairs; the grid does not change until FillColumns turns them into
// a design.
void TCreateTableDlg::SetColumns(std::vector<std::pair<std::string, std::string>> columns) {
    columns_ = std::move(columns);
}

void TCreateTableDlg::FillColumns() {
    WriteDesign(TTableDesign::FromColumns(Creator(), columns_));
    ui_->cbbFieldTypeMode->setCurrentIndex(0);
    ui_->pgcDesign->setCurrentWidget(ui_->tsColumns);
}

void TCreateTableDlg::ShowTable(const TTableInfo& info) {
    const TTableDesign design = TTableDesign::FromTableInfo(Creator(), info);
    // A schema missing from the list is added and chosen, so the table is shown under its real
    // schema. An empty schema leaves the choice as it was.
    const int schema = ui_->cbbSchema->findText(ToQString(design.Schema));
    if (schema >= 0) {
        ui_->cbbSchema->setCurrentIndex(schema);
    } else if (!design.Schema.empty()) {
        ui_->cbbSchema->addItem(ToQString(design.Schema));
        ui_->cbbSchema->setCurrentIndex(ui_->cbbSchema->count() - 1);
    }
    ui_->edtTableName->setText(ToQString(design.TableName));
    WriteDesign(design);
    ui_->cbbFieldTypeMode->setCurrentIndex(0);
    ui_->pgcDesign->setCurrentWidget(ui_->tsColumns);
}

// Replaces all rows of both grids with the design. The blocker keeps ColumnChanged from running
// for every cell written; the grid still repaints, because the model inside it goes on signalling.
// The index grid needs no blocker, as nothing here listens to its changes.
void TCreateTableDlg::WriteDesign(const TTableDesign& design) {
    QTableWidget& columns = *ui_->grdColumns;
    QTableWidget& indexes = *ui_->grdIndexes;
    QSignalBlocker quiet(&columns);
    columns.setRowCount(0);
    indexes.setRowCount(0);
    for (const TTableDesignColumn& column : design.Columns) {
        const int row = columns.rowCount();
        AddColumnRow(row);
        columns.item(row, kFieldName)->setText(ToQString(column.Name));
        columns.item(row, kDataType)->setText(ToQString(column.Type));
        // The detected type lies beside the text under its own role, so editing the cell or
        // applying a type mode changes the text and leaves the detected type for ReadDesign.
        columns.item(row, kDataType)->setData(kDetectedTypeRole, ToQString(column.DetectedType));
        columns.item(row, kDefault)->setText(ToQString(column.Default));
        columns.item(row, kNotNull)->setCheckState(column.NotNull ? Qt::Checked : Qt::Unchecked);
        columns.item(row, kPrimaryKey)->setCheckState(column.PrimaryKey ? Qt::Checked : Qt::Unchecked);
        columns.item(row, kAutoIncrement)->setCheckState(column.AutoIncrement ? Qt::Checked : Qt::Unchecked);
    }
    for (const TTableDesignIndex& index : design.Indexes) {
        const int row = indexes.rowCount();
        AddIndexRow(row);
        indexes.item(row, kIndexName)->setText(ToQString(index.Name));
        indexes.item(row, kIndexColumns)->setText(ToQString(index.Columns));
        // Only the two kinds the list holds; anything else stays unchosen.
        if (kindDelegate_->Items().contains(ToQString(index.Kind))) {
            indexes.item(row, kIndexType)->setText(ToQString(index.Kind));
        }
    }
}

TTableDesign TCreateTableDlg::ReadDesign() const {
    TTableDesign design;
    // isHidden tells whether the box itself was hidden by ShowSchemas. isVisible would also be
    // false while the dialog is not on screen, and the schema would be lost then.
    if (!ui_->cbbSchema->isHidden()) design.Schema = ToStdString(ui_->cbbSchema->currentText());
    design.TableName = ToStdString(ui_->edtTableName->text());
    const QTableWidget& columns = *ui_->grdColumns;
    // Every grid row gives one design column in the same order, blank rows included;
    // FieldTypeModeChanged relies on this to match the two by row number.
    for (int row = 0; row < columns.rowCount(); ++row) {
        TTableDesignColumn column;
        column.Name = CellText(columns, row, kFieldName);
        column.Type = CellText(columns, row, kDataType);
        if (const QTableWidgetItem* type = columns.item(row, kDataType)) {
            column.DetectedType = ToStdString(type->data(kDetectedTypeRole).toString());
        }
        column.Default = CellText(columns, row, kDefault);
        column.NotNull = CellChecked(columns, row, kNotNull);
        column.PrimaryKey = CellChecked(columns, row, kPrimaryKey);
        column.AutoIncrement = CellChecked(columns, row, kAutoIncrement);
        design.Columns.push_back(std::move(column));
    }
    const QTableWidget& indexes = *ui_->grdIndexes;
    for (int row = 0; row < indexes.rowCount(); ++row) {
        design.Indexes.push_back({CellText(indexes, row, kIndexName), CellText(indexes, row, kIndexColumns),
                                  CellText(indexes, row, kIndexType)});
    }
    return design;
}

std::unique_ptr<TTableInfo> TCreateTableDlg::Design() const { return ReadDesign().ToTableInfo(); }

// Gives every cell of the new row an item, because WriteDesign, FieldTypeModeChanged and
// ShowProblem use item() without a null check.
void TCreateTableDlg::AddColumnRow(int row) {
    QTableWidget& grid = *ui_->grdColumns;
    // Blockers nest: when this one ends it restores the earlier state, so a call from WriteDesign
    // leaves the grid blocked.
    QSignalBlocker quiet(&grid);
    grid.insertRow(row);
    grid.setItem(row, kFieldName, new QTableWidgetItem);
    grid.setItem(row, kDataType, new QTableWidgetItem);
    grid.setItem(row, kDefault, new QTableWidgetItem);
    for (int flag : {kNotNull, kPrimaryKey, kAutoIncrement}) grid.setItem(row, flag, CheckItem(false));
}

void TCreateTableDlg::AddIndexRow(int row) {
    QTableWidget& grid = *ui_->grdIndexes;
    grid.insertRow(row);
    for (int column : {kIndexName, kIndexColumns, kIndexType}) grid.setItem(row, column, new QTableWidgetItem);
}

// Adds a row below the selected one, or at the end when none is selected. With 5 rows and row 1
// selected the new row is 2; with no selection it is 5; in an empty grid it is 0. The add function
// must insert exactly one row at the number it gets, since that row is then made current.
void TCreateTableDlg::InsertRow(QTableWidget& grid, const std::function<void(int)>& add) {
    int row = 0;
    if (grid.rowCount() > 0) {
        const int selected = SelectedRow(grid);
        row = selected < 0 ? grid.rowCount() : std::min(selected, grid.rowCount() - 1) + 1;
    }
    add(row);
    grid.setCurrentCell(row, 0);
    grid.setFocus();
}

void TCreateTableDlg::InsertColumn() {
    InsertRow(*ui_->grdColumns, [this](int row) { AddColumnRow(row); });
}

void TCreateTableDlg::InsertIndex() {
    InsertRow(*ui_->grdIndexes, [this](int row) { AddIndexRow(row); });
}

// Removes the row of the first selected cell. An empty grid is left without a word, while a grid
// with rows but no selection shows the given message.
void TCreateTableDlg::DeleteRow(QTableWidget& grid, const QString& noSelection) {
    if (grid.rowCount() == 0) return;
    const int row = SelectedRow(grid);
    if (row < 0) {
        QMessageBox::information(this, QStringLiteral("Stilbrook"), noSelection);
        return;
    }
    grid.removeRow(row);
}

void TCreateTableDlg::DeleteColumn() {
    DeleteRow(*ui_->grdColumns, QStringLiteral("Please select the COLUMN you want to delete."));
}

void TCreateTableDlg::DeleteIndex() {
    DeleteRow(*ui_->grdIndexes, QStringLiteral("Please select the INDEX you want to delete."));
}

void TCreateTableDlg::ColumnChanged(QTableWidgetItem* item) {
    // A column that may be null can be neither key nor identity.
    if (item->column() != kNotNull || item->checkState() != Qt::Unchecked) return;
    QTableWidget& grid = *ui_->grdColumns;
    for (int flag : {kPrimaryKey, kAutoIncrement}) {
        // Clearing these ticks raises itemChanged again, but for other columns than kNotNull, so
        // the nested call returns at once and nothing loops.
        if (QTableWidgetItem* cell = grid.item(item->row(), flag)) cell->setCheckState(Qt::Unchecked);
    }
}

// Applies the chosen mode to a copy of the design and writes back the types alone, so the other
// cells stay as the user left them. Row N takes the type of Columns[N], which needs ApplyTypeMode
// to keep the number and order of the columns.
void TCreateTableDlg::FieldTypeModeChanged() {
    TTableDesign design = ReadDesign();
    design.ApplyTypeMode(Creator(), ToStdString(ui_->cbbFieldTypeMode->currentText()));
    QTableWidget& grid = *ui_->grdColumns;
    QSignalBlocker quiet(&grid);
    for (int row = 0; row < grid.rowCount(); ++row) {
        grid.item(row, kDataType)->setText(ToQString(design.Columns[static_cast<std::size_t>(row)].Type));
    }
}

void TCreateTableDlg::ViewSql() {
    ui_->btnView->setText(QStringLiteral("View SQL"));
    ui_->stkView->setCurrentWidget(ui_->pnlSql);
    // The creator gets a bare pointer, so the design is kept in a member to stay alive after this
    // method. Assigning design_ frees the previous design, so SetDesign has to follow before the
    // creator is used again.
    design_ = Design();
    Creator().SetDesign(design_.get());
    Creator().BuildSql();
    // Read-only is lifted just while the text is replaced, then set again so the generated SQL
    // cannot be typed over.
    sqlEditor_->setReadOnly(false);
    sqlEditor_->setText(ToQString(Creator().GetSqlText()));
    sqlEditor_->setReadOnly(true);
}

void TCreateTableDlg::ViewForm() {
    ui_->btnView->setText(QStringLiteral("View Form"));
    ui_->stkView->setCurrentWidget(ui_->pnlDesign);
}

QString TCreateTableDlg::SqlText() const { return sqlEditor_->text(); }

void TCreateTableDlg::Ok() {
    if (viewOnly_) {
        accept();
        return;
    }
    // The check reads the grids afresh, so edits made since the SQL was last viewed count. Create
    // is reached only when no problem is found.
    const TDesignProblem problem = TTableDesignCheck(Creator()).Check(ReadDesign());
    if (!problem.Ok()) {
        ShowProblem(problem);
        return;
    }
    Create();
}

// Returns to the design view before the message, so the user sees the form behind it. The focus is
// set after the message box has closed, as the box takes the focus while it is open.
void TCreateTableDlg::ShowProblem(const TDesignProblem& problem) {
    using TPlace = TDesignProblem::TPlace;
    // With this flag set, Row must be an existing row of the column grid, as the item is used
    // without a null check.
    if (problem.UntickPrimaryKey) ui_->grdColumns->item(problem.Row, kPrimaryKey)->setCheckState(Qt::Unchecked);
    ViewForm();
    QMessageBox::information(this, QStringLiteral("Stilbrook"), ToQString(problem.Message));
    auto focusCell = [this](QTableWidget& grid, QWidget* page, int row, int column) {
        // The tab page comes first, since a grid on a page that is not showing cannot take the
        // keyboard focus.
        ui_->pgcDesign->setCurrentWidget(page);
        grid.setCurrentCell(row, column);
        grid.setFocus(Qt::OtherFocusReason);
    };
    switch (problem.Place) {
        case TPlace::TableName:
            ui_->edtTableName->setFocus(Qt::OtherFocusReason);
            break;
        case TPlace::ColumnsPage:
            ui_->pgcDesign->setCurrentWidget(ui_->tsColumns);
            ui_->grdColumns->setFocus(Qt::OtherFocusReason);
            break;
        case TPlace::FieldName:
            focusCell(*ui_->grdColumns, ui_->tsColumns, problem.Row, kFieldName);
            break;
        case TPlace::DataType:
            focusCell(*ui_->grdColumns, ui_->tsColumns, problem.Row, kDataType);
            break;
        case TPlace::IndexName:
            focusCell(*ui_->grdIndexes, ui_->tsIndexes, problem.Row, kIndexName);
            break;
        case TPlace::IndexColumns:
            focusCell(*ui_->grdIndexes, ui_->tsIndexes, problem.Row, kIndexColumns);
            break;
        case TPlace::None:
            break;
    }
}

// Runs the creation and reports it in the message form whatever the outcome. An EStilbrook is
// caught, logged and shown with the SQL; other exceptions go on to the caller. Run returning false
// without throwing also counts as a failure, with an empty server message.
void TCreateTableDlg::Create() {
    design_ = Design();
    Creator().SetDesign(design_.get());
    bool created = false;
    std::string serverMessage;
    try {
        // The wait cursor's scope is the try block, so it ends before the message form opens.
        TWaitCursor wait;
        created = Creator().Run();
    } catch (const EStilbrook& error) {
        // The statements and the server's answer go to the message form.
        serverMessage = error.what();
        TLog::GetLogger().Error("Create table " + design_->TableName + ": " + serverMessage);
    }
    sqlMessage_->ShowMessage(created ? QStringLiteral("Table created.") : QStringLiteral("Table create failed."), false,
                             ToQString(Creator().GetSqlText()), ToQString(serverMessage));
    // After a failure the dialog stays open with the grids untouched, so the user can correct the
    // design and press OK again.
    if (!created) return;
    result_ = true;
    accept();
}

// Outer blanks are trimmed here, while ReadDesign passes the name on exactly as typed.
std::string TCreateTableDlg::TableName() const { return ToStdString(ui_->edtTableName->text().trimmed()); }

QTableWidget& TCreateTableDlg::ColumnGrid() const { return *ui_->grdColumns; }

QTableWidget& TCreateTableDlg::IndexGrid() const { return *ui_->grdIndexes; }

}  // namespace stilbrook
