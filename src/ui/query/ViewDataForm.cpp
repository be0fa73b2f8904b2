/*
 * Runs one select and shows its rows in a grid that loads them in steps. SetSource must come
 * first, as it supplies the connection and the helper that Open uses; Open then builds the query,
 * wraps it in a model and gives that to the grid. The navigator buttons all end in MoveTo, with
 * Next and Last making the model read more rows beforehand. ShowTable does the whole sequence for
 * a table of the logged-on source.
 */
#include "ui/query/ViewDataForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

#include "log/Log.h"
#include "log/Logger.h"
#include "platform/Exceptions.h"
#include "sqlserver/DBDictionary.h"
#include "sqlserver/DBGlobalStore.h"
#include "sqlserver/DBHelper.h"
#include "sqlserver/DBLogon.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniDBObjectFactory.h"
#include "sqlserver/UniQuery.h"
#include "ui/controls/CellTextDelegate.h"
#include "ui/controls/DialogLayout.h"
#include "ui/controls/QtControl.h"
#include "ui/controls/WaitCursor.h"
#include "ui/query/QueryResultModel.h"

namespace stilbrook {

namespace {

// The widest a column may be, in pixels, when a result is opened; the user can still drag it
// wider.
constexpr int kWidestColumn = 200;

QToolButton* NavigatorButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

TViewDataForm::TViewDataForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TViewDataForm"));
    setWindowTitle(QStringLiteral("View Data"));
    auto* navigator = new QHBoxLayout;
    navigator->setSpacing(0);
    const struct {
        const char* Name;
        QStyle::StandardPixmap Icon;
        const char* Hint;
        void (TViewDataForm::*Move)();
    } buttons[] = {{"btnFirst", QStyle::SP_MediaSkipBackward, "First record", &TViewDataForm::First},
                   {"btnPrior", QStyle::SP_MediaSeekBackward, "Prior record", &TViewDataForm::Prior},
                   {"btnNext", QStyle::SP_MediaSeekForward, "Next record", &TViewDataForm::Next},
                   {"btnLast", QStyle::SP_MediaSkipForward, "Last record", &TViewDataForm::Last}};
    for (const auto& entry : buttons) {
        QToolButton* button = NavigatorButton(this, entry.Name, entry.Icon, QString::fromLatin1(entry.Hint));
        // The member pointer is copied into the lambda, since the buttons array is gone once the
        // constructor returns and clicks come later.
        connect(button, &QToolButton::clicked, this, [this, move = entry.Move] { RunUserAction(this, [this, move] { (this->*move)(); }); });
        navigator->addWidget(button);
    }
    navigator->addSpacing(12);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("lblRecordCount"));
    navigator->addWidget(count_);
    navigator->addStretch(1);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grdData"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setAlternatingRowColors(true);
    grid_->setItemDelegate(new TCellTextDelegate(grid_));
    grid_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttonsRow = new QHBoxLayout;
    buttonsRow->addStretch(1);
    buttonsRow->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(navigator);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttonsRow);
    resize(860, 560);
    layout_ = std::make_unique<TDialogLayout>(*this, "Software\\Veltrane\\Stilbrook\\ViewDataForm");
}

TViewDataForm::~TViewDataForm() = default;

// The connection is kept as a bare pointer and must outlive the queries opened here, while the
// helper is owned by the form.
void TViewDataForm::SetSource(TUniDBObjectFactory& factory) {
    connection_ = &factory.Logon().Connection();
    helper_ = factory.NewHelper();
}

// The query is opened before the label or the grid is touched, so a statement that fails leaves
// the earlier result on show.
void TViewDataForm::Open(const std::string& statement) {
    if (connection_ == nullptr) throw EStilbrook("View Data has no source connection.");
    TWaitCursor wait;
    auto query = std::make_unique<TUniQuery>(*connection_);
    query->SQL = statement;
    query->SetFetchRows(kFetchRows);
    bool counted = helper_->CanUseRecordCount(*connection_, statement);
    query->SetRecordCountEnabled(counted);
    query->Open();
    count_->clear();
    if (counted) {
        // A failed count does not stop the view: it is logged, the label stays empty and the rows
        // are shown all the same.
        try {
            count_->setText(QStringLiteral("%1 Records").arg(query->RecordCount()));
        } catch (const std::exception& error) {
            TLog::GetLogger().Debug(std::string("The rows could not be counted: ") + error.what());
        }
    }
    auto* model = new TQueryResultModel(std::move(query), grid_);
    // A view does not own its model, so the old one is deleted here, and only after the grid has
    // let go of it.
    QAbstractItemModel* old = grid_->model();
    grid_->setModel(model);
    delete old;
    model_ = model;
    grid_->resizeColumnsToContents();
    for (int column = 0; column < model->columnCount(); ++column) {
        // Caps the fitted width: a column that needs 640 pixels gets 200, one that needs 90 keeps
        // 90.
        if (grid_->columnWidth(column) > kWidestColumn) grid_->setColumnWidth(column, kWidestColumn);
    }
    if (model->rowCount() > 0) MoveTo(0);
}

// Opening comes first, so an error leaves before any window appears. The move puts the form's
// middle on the parent window's middle: at 860 by 560 the form's own centre is (429, 279), so a
// parent centred on (1000, 600) gives a top left corner of (571, 321).
void TViewDataForm::ShowSelect(const std::string& statement) {
    Open(statement);
    if (parentWidget() != nullptr) move(parentWidget()->window()->geometry().center() - rect().center());
    exec();
}

QString TViewDataForm::CountText() const { return count_->text(); }

// Any row number may be passed, as it is clamped to the loaded rows; Prior on row 0 asks for -1
// and stays on 0. The current column is kept, and with no current cell its -1 becomes column 0.
void TViewDataForm::MoveTo(int row) {
    if (model_ == nullptr || model_->rowCount() == 0) return;
    row = std::clamp(row, 0, model_->rowCount() - 1);
    const int column = std::max(grid_->currentIndex().column(), 0);
    grid_->setCurrentIndex(model_->index(row, column));
    grid_->scrollTo(grid_->currentIndex());
}

void TViewDataForm::First() { MoveTo(0); }

void TViewDataForm::Prior() { MoveTo(grid_->currentIndex().row() - 1); }

// Reads a further batch when the next row is not loaded yet. With 50 rows loaded and row 49
// current, row 50 is wanted, so more is fetched; if nothing arrives, MoveTo clamps back to row 49.
void TViewDataForm::Next() {
    const int row = grid_->currentIndex().row() + 1;
    if (model_ != nullptr && row >= model_->rowCount() && model_->canFetchMore({})) model_->fetchMore({});
    MoveTo(row);
}

void TViewDataForm::Last() {
    if (model_ == nullptr) return;
    TWaitCursor wait;
    // The last row is known only when all rows have been read, so this can take long and much
    // memory on a large table.
    model_->FetchAll();
    MoveTo(model_->rowCount() - 1);
}

void TViewDataForm::ShowTable(const std::string& schema, const std::string& table) {
    // The cast gives null both when no factory is found and when it is of another kind, so one
    // message serves both.
    auto* factory = dynamic_cast<TUniDBObjectFactory*>(TDBGlobalStore::DBObjectFactory().Find());
    if (factory == nullptr) throw EStilbrook("Please log on to source SQL Server");
    TViewDataForm form(QApplication::activeWindow());
    form.SetSource(*factory);
    form.ShowSelect(factory->Dictionary().GetSelectAllSql(schema, table));
}

}  // namespace stilbrook
