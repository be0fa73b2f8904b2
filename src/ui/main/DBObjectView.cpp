#include "ui/main/DBObjectView.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "sqlserver/SqlExecutor.h"
#include "sqlserver/DBLogon.h"
#include "sqlserver/UniDBDictionary.h"
#include "sqlserver/UniDBObjectFactory.h"
#include "tools/ReconnectingRun.h"
#include "ui/controls/QtControl.h"

namespace stilbrook {

TDBObjectView::TDBObjectView(QTreeWidget& tree, QLabel& schemaLabel, QComboBox& schemaCombo, QWidget& owner)
    : TObjectView(tree, owner, QStringLiteral("pmSourceTree")), schemaLabel_(schemaLabel), schemaCombo_(schemaCombo) {
    RefreshItem = AddRefreshItem("miRefresh", [this] { Refill(); });
    CreateTableItem = AddItem("miCreateTable", QStringLiteral("Create Table"), QStringLiteral("Create New Table"), [this] {
        if (OnCreateTable) OnCreateTable();
        Refill();
    });
    DropTableItem = AddItem("miDropTable", QStringLiteral("Drop Table"), QString(), [this] { DropTable(); });
    ViewStructItem =
        AddItem("miViewTableStruct", QStringLiteral("View Table Struct"), QString(), [this] { ViewTableStruct(); });
    ViewDataItem = AddItem("miViewTableData", QStringLiteral("View Table Data"), QString(), [this] { ViewData(); });
    HookTree([this] { ViewData(); }, [this] { SelectionChanged(); });
    connect(&schemaCombo_, &QComboBox::activated, this, [this](int) {
        RunUserAction(&Owner(), [this] { SchemaChosen(); });
    });
}

TDBObjectView::~TDBObjectView() = default;

std::string TDBObjectView::TypeName() const {
    return dictionary_ != nullptr ? dictionary_->GetProviderName() : std::string("SQL Server");
}

void TDBObjectView::Bind(TUniDBObjectFactory& factory) {
    factory_ = &factory;
    dictionary_ = &dynamic_cast<TUniDBDictionary&>(factory.Dictionary());
    bool schemas = dictionary_->IsServerDatabase();
    schemaLabel_.setVisible(schemas);
    schemaCombo_.setVisible(schemas);
    {
        QSignalBlocker quiet(&schemaCombo_);
        schemaCombo_.clear();
        for (const std::string& schema : dictionary_->GetSchemas()) schemaCombo_.addItem(ToQString(schema));
        const std::string schema = dictionary_->GetDefaultSchema();
        schemaCombo_.setCurrentIndex(schemaCombo_.findText(ToQString(schema)));
        dictionary_->SetCurrentSchema(schema);
    }
    Tree().clear();
    root_ = new QTreeWidgetItem(&Tree(), {ToQString(dictionary_->GetConnectionName())});
    root_->setIcon(0, Icons().Icon(TTreeIcons::Database));
    tables_ = new QTreeWidgetItem(root_, {QStringLiteral("Tables")});
    tables_->setIcon(0, Icons().Icon(TTreeIcons::Folder));
    views_ = new QTreeWidgetItem(root_, {QStringLiteral("Views")});
    views_->setIcon(0, Icons().Icon(TTreeIcons::SecondFolder));
    for (QTreeWidgetItem* folder : {tables_, views_}) {
        folder->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    Refill();
    for (QAction* item : {RefreshItem, CreateTableItem, ViewDataItem}) item->setEnabled(true);
    // The table designer is offered only where one is installed.
    CreateTableItem->setVisible(static_cast<bool>(OnCreateTable));
    ViewStructItem->setVisible(static_cast<bool>(OnViewTableStruct));
    SelectionChanged();
}

void TDBObjectView::Clear() {
    factory_ = nullptr;
    dictionary_ = nullptr;
    root_ = tables_ = views_ = nullptr;
    schemaCombo_.clear();
    Tree().clear();
    for (QAction* item : {RefreshItem, CreateTableItem, DropTableItem, ViewStructItem, ViewDataItem}) {
        item->setEnabled(false);
    }
}

void TDBObjectView::SchemaChosen() {
    if (dictionary_ == nullptr) return;
    const std::string schema = ToStdString(schemaCombo_.currentText());
    dictionary_->SetCurrentSchema(schema);
    Refill();
}

void TDBObjectView::Refill() {
    if (dictionary_ == nullptr || root_ == nullptr) return;
    TWaitCursor wait;
    const std::string schema = dictionary_->CurrentSchema();
    std::vector<std::string> tables;
    std::vector<std::string> views;
    // A server restarted since the last look: the tree logs on again.
    TReconnectingRun reconnecting(factory_->Logon().Connection());
    reconnecting.Run(
        [&] {
            tables = dictionary_->GetTables(schema);
            views = dictionary_->GetViews(schema);
        },
        true);
    if (!reconnecting.Notice().empty() && OnNotice) OnNotice(reconnecting.Notice());
    FillFolder(*tables_, tables, TTreeIcons::Table);
    FillFolder(*views_, views, TTreeIcons::View);
    root_->setToolTip(0, ToQString(dictionary_->GetConnectionName() + "  schema " + schema));
    root_->setExpanded(true);
    tables_->setExpanded(true);
    Tree().scrollToTop();
    SelectionChanged();
}

void TDBObjectView::FillFolder(QTreeWidgetItem& folder, const std::vector<std::string>& names,
                               TTreeIcons::TKind kind) {
    qDeleteAll(folder.takeChildren());
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<int>(names.size()));
    for (const std::string& name : names) {
        auto* item = new QTreeWidgetItem({ToQString(name)});
        item->setIcon(0, Icons().Icon(kind));
        items.append(item);
    }
    folder.addChildren(items);
}

std::string TDBObjectView::SelectedTable() const {
    QTreeWidgetItem* item = Tree().currentItem();
    if (item == nullptr || tables_ == nullptr || item->parent() != tables_ || !item->isSelected()) return {};
    return ToStdString(item->text(0));
}

std::string TDBObjectView::SelectedObject() const {
    QTreeWidgetItem* item = Tree().currentItem();
    if (item == nullptr || item->parent() == nullptr || !item->isSelected()) return {};
    if (item->parent() != tables_ && item->parent() != views_) return {};
    return ToStdString(item->text(0));
}

void TDBObjectView::SelectionChanged() {
    const std::string table = SelectedTable();
    DropTableItem->setEnabled(!table.empty());
    ViewStructItem->setEnabled(!table.empty());
    if (dictionary_ != nullptr) dictionary_->SetCurrentTable(table);
}

void TDBObjectView::DropTable() {
    const std::string table = SelectedTable();
    if (table.empty()) {
        Show(QStringLiteral("Please select a table."));
        return;
    }
    if (!Confirm(ToQString("Drop table " + table + "?"))) return;
    factory_->Executor().Execute(dictionary_->GetDropTableSql(dictionary_->CurrentSchema(), table));
    Refill();
}

void TDBObjectView::ViewTableStruct() {
    const std::string table = SelectedTable();
    if (table.empty()) {
        Show(QStringLiteral("Please select a table."));
        return;
    }
    if (OnViewTableStruct) OnViewTableStruct(table);
}

void TDBObjectView::ViewData() {
    const std::string object = SelectedObject();
    if (object.empty() || dictionary_ == nullptr) {
        Show(ToQString("Please select a " + TypeName() + " table or view."));
        return;
    }
    if (OnViewData) OnViewData(dictionary_->GetSelectAllSql(dictionary_->CurrentSchema(), object));
}

}  // namespace stilbrook
