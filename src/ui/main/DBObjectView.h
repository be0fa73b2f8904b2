#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/main/ObjectView.h"

class QComboBox;
class QLabel;
class QTreeWidgetItem;

namespace stilbrook {

class TUniDBDictionary;
class TUniDBObjectFactory;

/// The source tree: the database, its "Tables" and "Views" of the schema
/// chosen above the tree, and the popup that refreshes, creates, drops,
/// describes and shows tables.
class TDBObjectView : public TObjectView {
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
    /// Told when a refresh found the connection lost and opened it again.
    std::function<void(const std::string& notice)> OnNotice;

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

    QLabel& schemaLabel_;
    QComboBox& schemaCombo_;
    TUniDBObjectFactory* factory_ = nullptr;
    TUniDBDictionary* dictionary_ = nullptr;
    QTreeWidgetItem* root_ = nullptr;
    QTreeWidgetItem* tables_ = nullptr;
    QTreeWidgetItem* views_ = nullptr;
};

}  // namespace stilbrook
