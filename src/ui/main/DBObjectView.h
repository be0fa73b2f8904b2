#pragma once

#include <QObject>

#include <functional>
#include <string>

#include "ui/main/TreeIcons.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace stilbrook {

class TSqlExecutor;
class TUniDBDictionary;
class TUniDBObjectFactory;

/// The source tree: the database, its "Tables" and "Views" of the schema
/// chosen above the tree, and the popup that refreshes, creates, drops,
/// describes and shows tables.
class TDBObjectView : public QObject {
public:
    TDBObjectView(QTreeWidget& tree, QLabel& schemaLabel, QComboBox& schemaCombo, QWidget& owner);
    ~TDBObjectView() override;

    /// After a logon: fills the schema box (the default schema chosen) and
    /// the tree, and enables the popup items.
    void Bind(TUniDBObjectFactory& factory);
    /// After a logoff: empties the schema box and the tree.
    void Clear();
    /// Reads the tables and views of the current schema again.
    void Refill();

    QMenu& PopupMenu() { return *popup_; }
    /// The table selected in the tree (a node under "Tables"), or empty.
    std::string SelectedTable() const;
    /// The table or view selected, or empty.
    std::string SelectedObject() const;

    void DropTable();
    void ViewTableStruct();
    void ViewData();

    /// Opens an SQL window that runs `statement` (the main window's handler).
    std::function<void(const std::string& statement)> OnViewData;
    /// The create-table dialog, empty or describing a table; without them
    /// their popup items are not shown.
    std::function<void()> OnCreateTable;
    std::function<void(const std::string& table)> OnViewTableStruct;

    QAction* RefreshItem = nullptr;
    QAction* CreateTableItem = nullptr;
    QAction* DropTableItem = nullptr;
    QAction* ViewStructItem = nullptr;
    QAction* ViewDataItem = nullptr;

private:
    void SchemaChosen();
    void SelectionChanged();
    void FillFolder(QTreeWidgetItem& folder, const std::vector<std::string>& names, TTreeIcons::TKind kind);
    std::string TypeName() const;
    void Show(const QString& message);

    QTreeWidget& tree_;
    QLabel& schemaLabel_;
    QComboBox& schemaCombo_;
    QWidget& owner_;
    QMenu* popup_ = nullptr;
    TTreeIcons icons_;
    TUniDBObjectFactory* factory_ = nullptr;
    TUniDBDictionary* dictionary_ = nullptr;
    QTreeWidgetItem* root_ = nullptr;
    QTreeWidgetItem* tables_ = nullptr;
    QTreeWidgetItem* views_ = nullptr;
};

}  // namespace stilbrook
