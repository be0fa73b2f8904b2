#include "ui/main/MongoObjectView.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTreeWidget>

#include "mongo/BsonDocument.h"
#include "mongo/MongoConnection.h"
#include "mongo/MongoDictionary.h"
#include "mongo/MongoObjectFactory.h"
#include "ui/controls/QtControl.h"

namespace stilbrook {

TMongoObjectView::TMongoObjectView(QTreeWidget& tree, QWidget& owner)
    : QObject(&owner), tree_(tree), owner_(owner) {
    popup_ = new QMenu(&tree_);
    popup_->setObjectName(QStringLiteral("pmTargetTree"));
    auto add = [this](const char* name, const QString& caption, const QString& hint, auto handler) {
        auto* action = popup_->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setStatusTip(hint);
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, [this, handler] { RunUserAction(&owner_, handler); });
        return action;
    };
    RefreshItem = add("miRefreshCollections", QStringLiteral("Refresh"), QStringLiteral("Refresh Object Tree"),
                      [this] { Refill(); });
    RefreshItem->setShortcut(QKeySequence(Qt::Key_F5));
    RefreshItem->setShortcutContext(Qt::WidgetShortcut);
    tree_.addAction(RefreshItem);
    DropItem = add("miDropCollection", QStringLiteral("Drop Collection"), QString(), [this] { DropCollection(); });
    ViewItem = add("miViewCollection", QStringLiteral("View Collection"), QString(), [this] { ViewCollection(); });
    popup_->addSeparator();

    tree_.setHeaderHidden(true);
    tree_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&tree_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* item = tree_.itemAt(at)) tree_.setCurrentItem(item);
        popup_->popup(tree_.viewport()->mapToGlobal(at));
    });
    connect(&tree_, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    connect(&tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) {
        RunUserAction(&owner_, [this] { ViewCollection(); });
    });
}

TMongoObjectView::~TMongoObjectView() = default;

void TMongoObjectView::Show(const QString& message) {
    QMessageBox::information(&owner_, QStringLiteral("Stilbrook"), message);
}

void TMongoObjectView::Bind(TMongoObjectFactory& factory) {
    factory_ = &factory;
    tree_.clear();
    root_ = new QTreeWidgetItem(&tree_, {ToQString(factory.Logon().GetDisplayName())});
    root_->setIcon(0, icons_.Icon(TTreeIcons::Database));
    collections_ = new QTreeWidgetItem(root_, {QStringLiteral("Collections")});
    collections_->setIcon(0, icons_.Icon(TTreeIcons::Folder));
    collections_->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    Refill();
    RefreshItem->setEnabled(true);
}

void TMongoObjectView::Clear() {
    factory_ = nullptr;
    root_ = collections_ = nullptr;
    tree_.clear();
    for (QAction* item : {RefreshItem, DropItem, ViewItem}) item->setEnabled(false);
}

void TMongoObjectView::Refill() {
    if (factory_ == nullptr || collections_ == nullptr) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<std::string> names;
    try {
        names = factory_->Dictionary().GetCollections();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    qDeleteAll(collections_->takeChildren());
    for (const std::string& name : names) {
        auto* item = new QTreeWidgetItem(collections_, {ToQString(name)});
        item->setIcon(0, icons_.Icon(TTreeIcons::Collection));
    }
    root_->setExpanded(true);
    collections_->setExpanded(true);
    tree_.scrollToTop();
    SelectionChanged();
}

std::string TMongoObjectView::SelectedCollection() const {
    QTreeWidgetItem* item = tree_.currentItem();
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
    const std::string name = SelectedCollection();
    if (name.empty()) {
        Show(QStringLiteral("Please select a collection."));
        return;
    }
    auto answer = QMessageBox::question(&owner_, QStringLiteral("Stilbrook"), ToQString("Drop collection " + name + "?"),
                                        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Ok) return;
    TBsonDocument command;
    command.AppendUtf8("drop", name);
    factory_->Connection().RunCommand(command);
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
