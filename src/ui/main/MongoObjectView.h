#pragma once

#include <functional>
#include <string>

#include "ui/main/ObjectView.h"

class QTreeWidgetItem;

namespace stilbrook {

class TMongoObjectFactory;

/// The target tree: the logon database and its "Collections", with the
/// popup that refreshes, drops and shows collections.
class TMongoObjectView : public TObjectView {
public:
    TMongoObjectView(QTreeWidget& tree, QWidget& owner);
    ~TMongoObjectView() override;

    void Bind(TMongoObjectFactory& factory);
    void Clear();
    void Refill();

    /// The collection selected in the tree, or empty.
    std::string SelectedCollection() const;

    void DropCollection();
    void ViewCollection();

    /// Opens a MongoDB query window that runs `query` (the main window's handler).
    std::function<void(const std::string& query)> OnViewCollection;
    /// Told when a refresh found the connection lost and asked again.
    std::function<void(const std::string& notice)> OnNotice;

    QAction* RefreshItem = nullptr;
    QAction* DropItem = nullptr;
    QAction* ViewItem = nullptr;

private:
    void SelectionChanged();

    TMongoObjectFactory* factory_ = nullptr;
    QTreeWidgetItem* root_ = nullptr;
    QTreeWidgetItem* collections_ = nullptr;
};

}  // namespace stilbrook
