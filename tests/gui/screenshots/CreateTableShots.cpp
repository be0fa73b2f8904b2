/*
 * Takes pictures of the table designer with a new table filled in, and of the same dialog showing
 * an existing table for viewing. Both get their table creator and schema list from the global SQL
 * Server factory, through Source and Dictionary. CreateTableShots sets the current schema first,
 * since both dialogs work on that one dictionary. NewTable then reuses a single dialog for three
 * pictures, switching its page or view between saves.
 */
#include "gui/screenshots/CreateTableShots.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QMenu>

#include <memory>

#include "gui/screenshots/ShotFile.h"
#include "sqlserver/DBGlobalStore.h"
#include "sqlserver/TableCreator.h"
#include "sqlserver/TableInfo.h"
#include "sqlserver/UniDBDictionary.h"
#include "sqlserver/UniDBObjectFactory.h"
#include "ui/tools/CreateTableDlg.h"

namespace stilbrook {

namespace {

constexpr int kDialogWidth = 940;
constexpr int kDialogHeight = 560;

// The factory must already be the SQL Server one: a cast to a reference throws std::bad_cast for
// any other kind.
TUniDBObjectFactory& Source() { return dynamic_cast<TUniDBObjectFactory&>(TDBGlobalStore::DBObjectFactory().Get()); }

TUniDBDictionary& Dictionary() { return dynamic_cast<TUniDBDictionary&>(Source().Dictionary()); }

/// A shipments table: a key with identity, a few typed columns, a default.
void Design(TCreateTableDlg& dialog) {
    dialog.SetTableName("shipments");
    dialog.SetColumns({{"shipment_id", "int"}, {"order_id", "int"}, {"carrier", "nvarchar(40)"},
                       {"tracking", "varchar(40)"}, {"shipped_at", "datetime"}, {"weight_kg", "decimal(18, 2)"},
                       {"status", "varchar(20)"}});
    // Moves the list into the grid. The item() calls below need those rows, because QTableWidget
    // returns null for a cell without an item.
    dialog.FillColumns();
    QTableWidget& columns = dialog.ColumnGrid();
    // The flags serve as grid column numbers, and row 0 is shipment_id.
    for (int flag : {TCreateTableDlg::kNotNull, TCreateTableDlg::kPrimaryKey, TCreateTableDlg::kAutoIncrement}) {
        columns.item(0, flag)->setCheckState(Qt::Checked);
    }
    columns.item(1, TCreateTableDlg::kNotNull)->setCheckState(Qt::Checked);
    // Row 6 is `status`, counted from zero in the list above. The default is entered as plain
    // text, without SQL quotes.
    columns.item(6, TCreateTableDlg::kDefault)->setText(QStringLiteral("new"));
    columns.item(6, TCreateTableDlg::kNotNull)->setCheckState(Qt::Checked);
    QTableWidget& indexes = dialog.IndexGrid();
    // Each InsertIndex must come before its row is filled: the first call provides row 0, the
    // second row 1.
    dialog.InsertIndex();
    indexes.item(0, TCreateTableDlg::kIndexName)->setText(QStringLiteral("ix_shipments_order"));
    // Several index columns go into one cell, separated by a comma without a space.
    indexes.item(0, TCreateTableDlg::kIndexColumns)->setText(QStringLiteral("order_id,shipped_at"));
    indexes.item(0, TCreateTableDlg::kIndexType)->setText(QStringLiteral("NON_UNIQUE"));
    dialog.InsertIndex();
    indexes.item(1, TCreateTableDlg::kIndexName)->setText(QStringLiteral("ux_shipments_tracking"));
    indexes.item(1, TCreateTableDlg::kIndexColumns)->setText(QStringLiteral("tracking"));
    indexes.item(1, TCreateTableDlg::kIndexType)->setText(QStringLiteral("UNIQUE"));
    // Puts the selection on the `carrier` row, so the picture does not depend on where the edits
    // left it.
    columns.setCurrentCell(2, TCreateTableDlg::kFieldName);
}

void NewTable(const QString& folder) {
    // Declared before the dialog, which is given a reference to it, so the creator is destroyed
    // after the dialog.
    std::unique_ptr<TTableCreator> creator = Source().NewTableCreator();
    TCreateTableDlg dialog;
    dialog.UseCreator(*creator);
    dialog.ShowSchemas(Dictionary());
    Design(dialog);
    dialog.resize(kDialogWidth, kDialogHeight);
    dialog.show();
    Save(&dialog, folder, "create-table", false);
    auto* pages = dialog.findChild<QTabWidget*>(QStringLiteral("pgcDesign"));
    // Page 1 holds the indexes. Page 0 is restored before the SQL view is switched on.
    pages->setCurrentIndex(1);
    Save(&dialog, folder, "create-table-indexes", false);
    pages->setCurrentIndex(0);
    // Triggers the first action of the button's menu directly, so no popup opens that would wait
    // for input or cover the dialog.
    dialog.findChild<QToolButton*>(QStringLiteral("btnView"))->menu()->actions().at(0)->trigger();
    Save(&dialog, folder, "create-table-sql", false);
}

void ViewStruct(const QString& folder) {
    std::unique_ptr<TTableCreator> creator = Source().NewTableCreator();
    TCreateTableDlg dialog;
    dialog.UseCreator(*creator);
    dialog.SetViewOnly(true);
    dialog.ShowSchemas(Dictionary());
    // The result is dereferenced at once, so dbo.customers has to exist in the source database.
    dialog.ShowTable(*Dictionary().GetTableInfo("dbo", "customers"));
    dialog.resize(kDialogWidth, kDialogHeight);
    dialog.show();
    Save(&dialog, folder, "view-table-struct", false);
}

}  // namespace

void CreateTableShots(const QString& folder) {
    Dictionary().SetCurrentSchema("dbo");
    NewTable(folder);
    ViewStruct(folder);
}

}  // namespace stilbrook
