/*
 * Fills the target tree with the collection names the dictionary returns and runs the popup's
 * actions on the selected one. Bind builds the two fixed nodes and calls Refill, which replaces
 * the collection nodes beneath them. After Clear, Refill does nothing until the next Bind.
 * SelectionChanged enables the drop and view items by what SelectedCollection returns, so both
 * follow the tree's selection.
 */
#include "ui/main/MongoObjectView.h"

#include <QAction>
#include <QTreeWidget>

#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoConnection.h"
#include "mongo/MongoDictionary.h"
#include "mongo/MongoObjectFactory.h"
#include "ui/controls/QtControl.h"

namespace stilbrook {

TMongoObjectView::TMongoObjectView(QTreeWidget& tree, QWidget& owner)
    : TObjectView(tree, owner, QStringLiteral("pmTargetTree")) {
    RefreshItem = AddRefreshItem("miRefreshCollections", [this] { Refill(); });
    DropItem = AddItem("miDropCollection", QStringLiteral("Drop Collection"), QString(), [this] { DropCollection(); });
    ViewItem = AddItem("miViewCollection", QStringLiteral("View Collection"), QString(), [this] { ViewCollection(); });
    HookTree([this] { ViewCollection(); }, [this] { SelectionChanged(); });
}

TMongoObjectView::~TMongoObjectView() = default;

void TMongoObjectView::Bind(TMongoObjectFactory& factory) {
    factory_ = &factory;
    Tree().clear();
    root_ = new QTreeWidgetItem(&Tree(), {ToQString(factory.Logon().GetDisplayName())});
    root_->setIcon(0, Icons().Icon(TTreeIcons::Database));
    collections_ = new QTreeWidgetItem(root_, {QStringLiteral("Collections")});
    collections_->setIcon(0, Icons().Icon(TTreeIcons::Folder));
    // Keeps the expand arrow visible even when the database has no collections.
    collections_->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    Refill();
    RefreshItem->setEnabled(true);
}

void TMongoObjectView::Clear() {
    factory_ = nullptr;
    // Reset before the nodes are deleted, so a selection signal raised while the tree empties
    // finds no collection.
    root_ = collections_ = nullptr;
    Tree().clear();
    for (QAction* item : {RefreshItem, DropItem, ViewItem}) item->setEnabled(false);
}

void TMongoObjectView::Refill() {
    if (factory_ == nullptr || collections_ == nullptr) return;
    // The names are read before the old nodes go, so an exception here leaves the tree as it was.
    std::vector<std::string> names;
    {
        TWaitCursor wait;
        TMongoClient& client = factory_->Connection().Client();
        // The counter is compared around the call: 2 before and 3 after gives one notice, equal
        // values give none.
        const std::uint64_t reconnects = client.Reconnects();
        names = factory_->Dictionary().GetCollections();
        if (client.Reconnects() != reconnects && OnNotice) {
            OnNotice(client.ReconnectNotice());
        }
    }
    // takeChildren only detaches the nodes, so they have to be deleted here.
    qDeleteAll(collections_->takeChildren());
    for (const std::string& name : names) {
        auto* item = new QTreeWidgetItem(collections_, {ToQString(name)});
        item->setIcon(0, Icons().Icon(TTreeIcons::Collection));
    }
    root_->setExpanded(true);
    collections_->setExpanded(true);
    Tree().scrollToTop();
    SelectionChanged();
}

std::string TMongoObjectView::SelectedCollection() const {
    QTreeWidgetItem* item = Tree().currentItem();
    // The parent test rules out the database and folder nodes; isSelected is needed because a
    // current item can be unselected.
    if (item == nullptr || collections_ == nullptr || item->parent() != collections_ || !item->isSelected()) {
        return {};
    }
    return ToStdString(item->text(0));
}

void TMongoObjectView::SelectionChanged() {
    bool collection = !SelectedCollection().empty();
    DropItem->setEnabled(collection);
    ViewItem->setEnabled(collection);
}

void TMongoObjectView::DropCollection() {
    // A name comes back only while collections_ is set, and Bind and Clear change that together
    // with factory_.
    const std::string name = SelectedCollection();
    if (name.empty()) {
        Show(QStringLiteral("Please select a collection."));
        return;
    }
    if (!Confirm(ToQString("Drop collection " + name + "?"))) return;
    TBsonDocument command;
    command.AppendUtf8("drop", name);
    factory_->Connection().RunCommand(command);
    // Reached only when RunCommand returns; an exception skips it and keeps the node.
    Refill();
}

void TMongoObjectView::ViewCollection() {
    const std::string name = SelectedCollection();
    if (name.empty()) {
        Show(QStringLiteral("Please select a collection."));
        return;
    }
    if (OnViewCollection) OnViewCollection("db." + name + ".find().limit(20)");
}

}  // namespace stilbrook
