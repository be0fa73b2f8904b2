/*
 * Supplies the popup menu, signal wiring and message boxes that the derived trees share. A derived
 * constructor adds its items first and then calls HookTree, which ends the list with a separator.
 * Popup and double-click handlers run through RunUserAction with the owner widget, while the
 * selection handler is connected directly.
 */
#include "ui/main/ObjectView.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QTreeWidget>

#include "ui/controls/QtControl.h"

namespace stilbrook {

// Qt parents own both objects: the owner widget deletes this view, and the tree deletes the popup.
TObjectView::TObjectView(QTreeWidget& tree, QWidget& owner, const QString& popupName)
    : QObject(&owner), tree_(tree), owner_(owner) {
    popup_ = new QMenu(&tree_);
    popup_->setObjectName(popupName);
    tree_.setHeaderHidden(true);
    tree_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&tree_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Makes the node under the cursor current before the menu opens, so the items act on it; a
        // click on empty space leaves the current node alone.
        if (QTreeWidgetItem* item = tree_.itemAt(at)) tree_.setCurrentItem(item);
        popup_->popup(tree_.viewport()->mapToGlobal(at));
    });
}

QAction* TObjectView::AddItem(const char* name, const QString& caption, const QString& hint,
                              const std::function<void()>& handler) {
    QAction* action = popup_->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setStatusTip(hint);
    action->setToolTip(hint.isEmpty() ? caption : hint);
    action->setEnabled(false);
    // The lambda holds its own copy of the handler, since the parameter is only a reference.
    connect(action, &QAction::triggered, this, [this, handler] { RunUserAction(&owner_, handler); });
    return action;
}

QAction* TObjectView::AddRefreshItem(const char* name, const std::function<void()>& handler) {
    QAction* refresh = AddItem(name, QStringLiteral("Refresh"), QStringLiteral("Refresh Object Tree"), handler);
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    // With this context F5 works only while a widget holding the action has the focus, hence
    // addAction on the tree.
    refresh->setShortcutContext(Qt::WidgetShortcut);
    tree_.addAction(refresh);
    return refresh;
}

void TObjectView::HookTree(const std::function<void()>& doubleClick, const std::function<void()>& selectionChanged) {
    // The wizard actions the main window adds come below this line.
    popup_->addSeparator();
    connect(&tree_, &QTreeWidget::itemSelectionChanged, this, selectionChanged);
    connect(&tree_, &QTreeWidget::itemDoubleClicked, this,
            [this, doubleClick](QTreeWidgetItem*, int) { RunUserAction(&owner_, doubleClick); });
}

void TObjectView::Show(const QString& message) {
    QMessageBox::information(&owner_, QStringLiteral("Stilbrook"), message);
}

bool TObjectView::Confirm(const QString& question) {
    // Cancel is the default button, so pressing Enter at once does not confirm.
    return QMessageBox::question(&owner_, QStringLiteral("Stilbrook"), question, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
}

}  // namespace stilbrook
